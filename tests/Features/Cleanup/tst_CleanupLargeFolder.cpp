#include "../../Core/Mail/Cleanup/CleanupFixture.h"
#include "App/AppDelegate.h"
#include "App/RootView.h"
#include "Core/Mail/MailTypes.h"
#include "Features/Cleanup/CleanupConfirmDialog.h"
#include "Features/Cleanup/CleanupGroupSection.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"
#include "Features/Cleanup/CleanupResultsView.h"
#include "Features/Cleanup/CleanupRowsModel.h"
#include "Features/Cleanup/CleanupSetupPage.h"
#include "Features/Cleanup/CleanupView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/TokenLabel.h"
#include "Platform/MailStandIn/FaultControl.h"
#include "RecordingCleanupService.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Corvelle;
using namespace Corvelle::MailStandIn;
using Kind = CleanupModel::Phase::Kind;

namespace {

const QString account = QStringLiteral("Travail");
const QString inbox = QStringLiteral("INBOX");
const QString trashFolder = QStringLiteral("Corbeille");
constexpr int deadline = 300000;

QSet<QString> messageIdsIn(const MailStore& store, const QString& folder)
{
    QSet<QString> ids;
    for (const MessageRecord& r : store.messages(account, folder))
        ids.insert(r.messageId);
    return ids;
}

} // namespace

// The clean-up screen driven as a user would, over the real clean-up service and the stand-in script
// tool: a folder of 20,000 messages scanned, a group of a few thousand selected and sent to the trash in
// batches, stopped midway, with the quit guard refusing meanwhile; then the faults a run can meet (a
// child killed mid-batch, Mail not running, the folder changed since the scan), each with its banner and
// nothing reported as done that was not.
class TestCleanupLargeFolder : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_root;
    std::unique_ptr<MailStore> m_store;
    std::unique_ptr<QObject> m_owner;
    std::unique_ptr<RecordingCleanupService> m_service;
    std::unique_ptr<CleanupModel> m_model;
    std::unique_ptr<CleanupView> m_view;

    // INBOX of `count` messages: every 7th from a shop's newsletter, the others from people; received one
    // day apart over about a year, so that the newsletters make the one large group.
    void freshStore(int count)
    {
        m_root = m_dir.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction()) +
                 QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        qputenv("CORVELLE_MAIL_STORE", m_root.toUtf8());
        m_store = std::make_unique<MailStore>(m_root);
        CleanupFixture::createStore(*m_store, 0);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<NewMessage> messages;
        messages.reserve(count);
        for (int i = 0; i < count; ++i) {
            NewMessage m;
            const bool shop = i % 7 == 3;
            m.raw = CleanupFixture::rawMessage(
                i, shop ? QByteArray("Nos offres de la semaine ") + QByteArray::number(i) : QByteArray(),
                shop ? QByteArray("Boutique <newsletter@news.boutique.fr>") : QByteArray());
            m.dateReceived = now.addSecs(-qint64(i % 400) * 86400 - 60);
            messages.append(m);
        }
        m_store->addMessages(account, inbox, messages, false);
    }

    CleanupContext context() const { return CleanupContext{m_owner.get(), m_service.get()}; }

    void showScreen()
    {
        m_view = std::make_unique<CleanupView>(m_model.get(), [this] { return context(); });
        m_view->resize(900, 640);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->mailbox() == std::optional<QString>(inbox), deadline);
    }

    void scanFromTheScreen()
    {
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(m_view.get(), u"scanButton"_qs), Qt::LeftButton);
        QCOMPARE(m_model->phase().kind(), Kind::scanning);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->phase().kind(), Kind::results, deadline);
    }

    // Selects the newsletters' group with its button; returns the group.
    CleanupGroup selectPromotions()
    {
        auto* section = Testing::namedChild<CleanupGroupSection>(m_view.get(), u"cleanupGroup-promotions"_qs);
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(section, u"selectGroupButton"_qs),
                          Qt::LeftButton);
        for (const CleanupGroup& group : m_model->groups()) {
            if (group.kind == CleanupKind::promotions)
                return group;
        }
        return {};
    }

    void confirmFromTheScreen()
    {
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(m_view.get(), u"trashButton"_qs), Qt::LeftButton);
        CleanupConfirmDialog* confirmation = nullptr;
        QTRY_VERIFY((confirmation = Testing::newestChild<CleanupConfirmDialog>(m_view->window(),
                                                                               u"cleanupConfirmDialog"_qs)));
        QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
    }

    // The screen's banner: the newest of its notices, since one replaced or cleared leaves by sliding away.
    DS::DSNotice* shownNotice() const
    {
        return Testing::newestChild<DS::DSNotice>(m_view.get(), u"cleanupNotice"_qs);
    }

    QString banner() const
    {
        return shownNotice() ? Testing::namedChild<DS::TokenLabel>(shownNotice(), u"noticeText"_qs)->text()
                             : QString();
    }

    void setFault(const QJsonObject& osascript)
    {
        FaultControl::write(m_root, QJsonObject{{QStringLiteral("osascript"), osascript}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        qputenv("CORVELLE_STANDIN_FAULTS", "1");
    }

    void init()
    {
        m_owner = std::make_unique<QObject>();
        m_service = std::make_unique<RecordingCleanupService>(QStringLiteral(CLEANUP_STANDIN_TOOL));
        m_model = std::make_unique<CleanupModel>();
    }

    void cleanup()
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_service->finishedCalls,
                                  m_service->accountCalls + m_service->scanCalls + m_service->trashCalls,
                                  deadline);
        m_view.reset();
        m_model.reset();
        m_service.reset();
        AppDelegate::setTerminationBlocker({});
    }

    void twentyThousandMessages_stoppedMidwayMovesExactlyTheBatchesHandedToMail()
    {
        freshStore(20000);
        const auto before = CleanupFixture::folderState(*m_store, account, inbox);
        QCOMPARE(before.first, 20000);
        showScreen();
        scanFromTheScreen();
        QCOMPARE(m_model->scannedCount(), 20000);

        const CleanupGroup promotions = selectPromotions();
        const qint64 total = promotions.messages.size();
        QVERIFY2(total >= 2000 && total <= 4000, qPrintable(QString::number(total)));
        QCOMPARE(m_model->selection().size(), total);

        // The quit guard as the root view installs it, asked while the batches run.
        AppDelegate delegate;
        delegate.setAlertPresenter([](const QString&, const QString&) {});
        int quits = 0;
        delegate.setTerminateAction([&quits] { ++quits; });
        AppDelegate::setTerminationBlocker([this] { return m_model->isTrashing(); });
        QSignalSpy refused(&delegate, &AppDelegate::terminationRefused);

        // Progress as the action bar shows it, one report per batch.
        QList<qint64> shown;
        connect(m_model.get(), &CleanupModel::phaseChanged, this, [this, &shown] {
            if (m_model->phase().isTrashing())
                shown.append(m_model->phase().done());
        });
        // Each batch is a child process over the whole store: ten of them keep the test short.
        constexpr int stopAt = 10; // batches
        m_service->afterQuestion = [this, &delegate](int question) {
            if (question == 3)
                QVERIFY(!delegate.requestQuit());
            if (question == stopAt)
                QTest::mouseClick(Testing::namedChild<DS::DSButton>(Testing::namedChild<CleanupResultsView>(
                                                                        m_view.get(), u"cleanupResults"_qs),
                                                                    u"stopButton"_qs),
                                  Qt::LeftButton);
        };
        confirmFromTheScreen();
        QCOMPARE(m_model->phase().kind(), Kind::cleaning);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->phase().kind() == Kind::setup, deadline);

        const qint64 moved = stopAt * 20;
        QCOMPARE(refused.size(), 1);
        QCOMPARE(quits, 0);
        QCOMPARE(m_service->trashCalls, 1);
        QCOMPARE(m_service->questions, stopAt + 1); // the question after the stop answered no
        QCOMPARE(shown.last(), moved);
        QVERIFY(std::is_sorted(shown.cbegin(), shown.cend()));
        const auto notice = CleanupPresentation::stoppedRunNotice(moved, total - moved);
        QCOMPARE(banner(), notice.text);
        QVERIFY(Testing::showsErrorIcon(shownNotice()));
        QVERIFY(m_model->groups().isEmpty());
        QVERIFY(m_model->selection().isEmpty());
        QVERIFY(delegate.requestQuit());
        QCOMPARE(quits, 1);

        // Exactly the ids handed to Mail are in the account's trash; every other message is where it was.
        const QList<qint64> handed = m_service->trashIds.mid(0, moved);
        const QSet<qint64> handedSet(handed.cbegin(), handed.cend());
        QSet<QString> handedMessageIds;
        for (const MessageRecord& r : m_store->messages(account, inbox))
            QVERIFY(!handedSet.contains(r.id));
        QCOMPARE(m_store->messages(account, trashFolder).size(), moved);
        QCOMPARE(m_store->messages(account, inbox).size(), 20000 - moved);
        const auto remaining = CleanupFixture::folderState(*m_store, account, inbox);
        QCOMPARE(remaining.first, 20000 - moved);
        for (const QString& id : messageIdsIn(*m_store, trashFolder))
            handedMessageIds.insert(id);
        QCOMPARE(handedMessageIds.size(), moved);
        QVERIFY(!handedMessageIds.intersects(messageIdsIn(*m_store, inbox)));

        // A second scan agrees.
        scanFromTheScreen();
        QCOMPARE(m_model->scannedCount(), 20000 - moved);
        for (const CleanupGroup& group : m_model->groups()) {
            if (group.kind == CleanupKind::promotions)
                QCOMPARE(group.messages.size(), total - moved);
            for (const MailboxMessage& m : group.messages)
                QVERIFY(!handedSet.contains(m.id));
        }
        QCOMPARE(CleanupFixture::folderState(*m_store, account, inbox), remaining);
    }

    void runFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addRow("child killed mid-batch") << QStringLiteral("killed");
        QTest::addRow("Mail not running") << QStringLiteral("mail closed");
        QTest::addRow("folder changed since the scan") << QStringLiteral("folder changed");
    }
    void runFaults()
    {
        QFETCH(QString, fault);
        freshStore(700);
        showScreen();
        scanFromTheScreen();
        const CleanupGroup promotions = selectPromotions();
        const qint64 total = promotions.messages.size();
        QVERIFY(total > 60);
        const qint64 bytes = m_model->selectedBytes();

        qint64 expectedInTrash = 0;
        QString expected;
        bool expectResults = false;
        if (fault == QLatin1String("killed")) {
            // The third batch's child dies of a signal while it runs.
            m_service->afterQuestion = [this](int question) {
                if (question == 3)
                    setFault(QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("signal"), 9}}}});
            };
            expectedInTrash = 40;
        } else if (fault == QLatin1String("mail closed")) {
            setFault(QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("error"), -600}}}});
            expected =
                CleanupPresentation::failedRunNotice(MailError::mailNotRunning().description(), 0, total)
                    .text;
        } else {
            // Two of the chosen messages leave the folder behind the screen's back.
            const QList<qint64> gone{promotions.messages.at(0).id, promotions.messages.at(1).id};
            m_store->deleteMessages(account, inbox, gone);
            expectedInTrash = total;
            expectResults = true;
            expected = CleanupPresentation::completeRunNotice(total, total - 2, bytes).text;
        }
        confirmFromTheScreen();
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->phase().isTrashing(), deadline);

        QVERIFY(shownNotice());
        QVERIFY(Testing::showsErrorIcon(shownNotice()));
        if (!expected.isEmpty())
            QCOMPARE(banner(), expected);
        if (fault == QLatin1String("killed")) {
            QVERIFY2(
                banner().endsWith(CleanupPresentation::failedRunNotice(QString(), 40, total).text.mid(1)),
                qPrintable(banner()));
            QVERIFY(banner().contains(QStringLiteral("peut-être davantage")));
        }
        if (expectResults) {
            // Complete, but the banner does not claim the selection's size as moved.
            QCOMPARE(m_model->phase().kind(), Kind::results);
            QVERIFY(!banner().contains(CleanupModel::byteFormatter().string(bytes)));
            QVERIFY(banner().contains(QStringLiteral("2 introuvables : déjà déplacés ?")));
        } else {
            // Nothing is reported complete: the results are gone and a new scan is asked for.
            QCOMPARE(m_model->phase().kind(), Kind::setup);
            QVERIFY(m_model->groups().isEmpty());
        }
        QCOMPARE(m_store->messages(account, trashFolder).size(), expectedInTrash);
    }
};

QTEST_MAIN(TestCleanupLargeFolder)
#include "tst_CleanupLargeFolder.moc"
