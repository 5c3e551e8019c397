/*
 * Checks how an operation slot and the tickets from its start() agree on which operation counts.
 * Each test starts an operation, then replaces, stops or interrupts it, or destroys the slot, and
 * reads the outcome from the old ticket. The ticket tells apart being current, being held by the
 * slot and having its stop requested, and finish() returns true just for the operation the slot
 * still runs.
 */
#include "Core/Support/OperationSlot.h"

#include <QtTest>
#include <optional>

using namespace Corvelle;

class tst_OperationSlot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void start_stopsThePreviousOperation()
    {
        OperationSlot slot;
        const auto first = slot.start();
        bool firstStopped = false;
        // Checked straight after the second start(), so the stop must be requested before that
        // call returns.
        std::stop_callback onStop(first.token(), [&] { firstStopped = true; });
        QVERIFY(first.current());
        QVERIFY(slot.running());

        const auto second = slot.start();
        QVERIFY(firstStopped);
        QVERIFY(!first.current());
        QVERIFY(second.current());
        QVERIFY(!second.token().stop_requested());

        // The late end of the replaced operation leaves the running one alone.
        QVERIFY(!first.finish());
        QVERIFY(slot.running());
        QVERIFY(second.finish());
        QVERIFY(!slot.running());
    }

    void stop_endsTheOperation()
    {
        OperationSlot slot;
        const auto ticket = slot.start();
        slot.stop();
        QVERIFY(!ticket.current());
        QVERIFY(ticket.token().stop_requested());
        QVERIFY(!slot.running());
        // Stopping with nothing under way is harmless.
        slot.stop();
        OperationSlot idle;
        idle.stop();
        QVERIFY(!idle.running());
    }

    void interrupt_keepsTheOperationHeld()
    {
        OperationSlot slot;
        const auto ticket = slot.start();
        // Interrupting requests the stop but does not free the slot: current() turns false while
        // held() and running() stay true.
        slot.interrupt();
        QVERIFY(ticket.token().stop_requested());
        QVERIFY(!ticket.current());
        QVERIFY(ticket.held());
        QVERIFY(slot.running());
        // A later start or stop drops it.
        const auto next = slot.start();
        QVERIFY(!ticket.held());
        QVERIFY(next.held());
        slot.stop();
        QVERIFY(!next.held());
        QVERIFY(next.slotAlive());
    }

    void ticket_outlivesItsSlot()
    {
        // The optional lets the test destroy the slot while the ticket lives on.
        std::optional<OperationSlot> slot(std::in_place);
        const auto ticket = slot->start();
        QVERIFY(ticket.slotAlive());
        slot.reset();
        QVERIFY(!ticket.slotAlive());
        QVERIFY(!ticket.held());
        QVERIFY(!ticket.current());
        QVERIFY(ticket.token().stop_requested());
        QVERIFY(!ticket.finish());
        QVERIFY(!OperationSlot::Ticket{}.current());
    }
};

QTEST_GUILESS_MAIN(tst_OperationSlot)
#include "tst_OperationSlot.moc"
