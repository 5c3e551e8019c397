/*
 * Tests the mail extension from the side of its host: which handlers and panels it gives out, what
 * a click opens, what is logged, what an incoming message gets as a decision, and the panel's
 * language and look. Log entries are collected in m_log through the sink, and corvelle URLs in
 * m_opened through a URL handler. Both lists are emptied before each test function and data row,
 * so a test can compare the whole log. Tests with a panel build an extension, then a ComposeHost
 * on it, and work on the window that openSession returns.
 */
#include "MailExtension/ComposeSessionHandler.h"
#include "MailExtension/ExtensionHost.h"
#include "MailExtension/ExtensionLog.h"
#include "MailExtension/MailExtension.h"
#include "MailExtension/MessageActionHandler.h"
#include "support/HangBound.h"
#include "support/NamedChild.h"
// The extension is a program of its own, with its own look: not the application's.
#define VIEW_RENDERS_OWN_LOOK
#include "support/ViewRenders.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QTranslator>
#include <QtTest>

using namespace CorvelleExtension;

namespace {

// The text is decoded as UTF-8 because the closing message has an accented letter, which takes two
// bytes in the literal.
LogEntry compose(const char* message)
{
    return {QStringLiteral("com.lumeroc.Corvelle"), QStringLiteral("Compose"), QString::fromUtf8(message)};
}

const LogEntry kOpened = compose("Session de composition ouverte");
const LogEntry kClosed = compose("Session de composition fermée");
const LogEntry kDecided{QStringLiteral("com.lumeroc.Corvelle"), QStringLiteral("MessageAction"),
                        QStringLiteral("decideAction invoqué (message entrant reçu par l'extension)")};

// The extension as Mail reaches it, noting each compose handler it hands out.
class HandingExtension final : public MEExtension
{
public:
    MEMessageActionHandler& handlerForMessageActions() override
    {
        return m_extension.handlerForMessageActions();
    }
    std::unique_ptr<MEComposeSessionHandler> handler(const MEComposeSession& session) override
    {
        std::unique_ptr<MEComposeSessionHandler> handler = m_extension.handler(session);
        // The raw pointer is noted before ownership passes to the caller.
        handed.append(handler.get());
        return handler;
    }

    // Not owned, and left dangling once the host drops a handler: compare these pointers, do not
    // follow them. Their number is the number of handlers given out.
    QList<const MEComposeSessionHandler*> handed;

private:
    MailExtension m_extension;
};

// Looks the button up by object name and not by its text, so it works in either language.
QPushButton* openButton(QWidget* window)
{
    return Testing::namedChild<QPushButton>(window, u"openAssistantButton"_qs);
}

// The palettes a light and a dark desktop give the extension.
QPalette desktopPalette(bool dark)
{
    QPalette palette = QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette();
    if (!dark)
        return palette;
    const QColor window(0x2b, 0x2b, 0x2d), base(0x1e, 0x1e, 0x20), text(0xee, 0xee, 0xf0);
    // Without a colour group, setColor changes the active, inactive and disabled groups alike.
    // Roles not named here keep their Fusion colours.
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3f));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4e));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x44));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    palette.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
    palette.setColor(QPalette::Shadow, Qt::black);
    return palette;
}

} // namespace

// Receives the URLs the extension opens, in place of the desktop.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    // In order of arrival with duplicates kept, so the size is the number of times a URL was
    // opened.
    QList<QUrl> urls;

public Q_SLOTS:
    // Called through the meta-object system by the name given in initTestCase. It must stay a slot
    // taking one QUrl, and renaming it would still compile but break the hand-over.
    void open(const QUrl& url) { urls.append(url); }
};

class MailExtensionTest : public QObject
{
    Q_OBJECT

    QList<LogEntry> m_log;
    // Registered as URL handler by address, so it must live until cleanupTestCase has unregistered
    // it.
    OpenedUrls m_opened;

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed style keeps the size and pixel checks from depending on the style of the
        // desktop.
        QApplication::setStyle(QStringLiteral("Fusion"));
        QDesktopServices::setUrlHandler(QStringLiteral("corvelle"), &m_opened, "open");
    }

    void init()
    {
        m_log.clear();
        m_opened.urls.clear();
        Logger::setSink([this](const LogEntry& entry) { m_log.append(entry); });
    }

    // Runs after a failed test too, so the sink that captured this object does not outlast the
    // test.
    void cleanup() { Logger::setSink({}); }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("corvelle")); }

    void extension_handsANewComposeHandlerEachTimeAndOneActionHandler()
    {
        MailExtension extension;
        const MEComposeSession session;
        const std::unique_ptr<MEComposeSessionHandler> first = extension.handler(session);
        const std::unique_ptr<MEComposeSessionHandler> second = extension.handler(session);
        // Both handlers are still alive here, so different addresses prove two objects and not one
        // address used twice.
        QVERIFY(first && second && first.get() != second.get());
        QCOMPARE(&extension.handlerForMessageActions(), &MessageActionHandler::shared());
        // Even a temporary extension returns the same address, so the action handler belongs to no
        // single extension.
        QCOMPARE(&MailExtension().handlerForMessageActions(), &extension.handlerForMessageActions());
        // A new controller at every request, each with a view of 300 × 150 at the origin.
        const auto a = first->viewController(session);
        const auto b = first->viewController(session);
        QVERIFY(a.get() != b.get() && a->view() != b->view());
        QCOMPARE(a->view()->geometry(), QRect(0, 0, 300, 150));
        // Creating handlers and views logs nothing by itself. The entries checked in the other
        // tests come from opening and ending a session or from a decision.
        QVERIFY(m_log.isEmpty());
    }

    void twoComposeWindows_haveTheirOwnHandlerPanelAndLogLines()
    {
        HandingExtension extension;
        ComposeHost host(extension);
        QWidget* first = host.openSession();
        QWidget* second = host.openSession();
        QVERIFY(QTest::qWaitForWindowExposed(first) && QTest::qWaitForWindowExposed(second));
        QCOMPARE(host.openSessionCount(), 2);
        QCOMPARE(extension.handed.size(), 2);
        QVERIFY(extension.handed.at(0) != extension.handed.at(1));
        QVERIFY(openButton(first) && openButton(second) && openButton(first) != openButton(second));
        QCOMPARE(m_log, (QList<LogEntry>{kOpened, kOpened}));

        // Each click opens the URL once, from either panel; the panels do not change.
        QTest::mouseClick(openButton(first), Qt::LeftButton);
        QTest::mouseClick(openButton(second), Qt::LeftButton);
        QTest::mouseClick(openButton(first), Qt::LeftButton);
        // Two clicks on the first panel and one on the second make three. A button that worked
        // only once would leave two.
        QCOMPARE(m_opened.urls.size(), 3);
        for (const QUrl& url : std::as_const(m_opened.urls))
            QCOMPARE(url.toString(QUrl::FullyEncoded), QStringLiteral("corvelle://compose"));
        QVERIFY(openButton(first)->isEnabled() && openButton(first)->isVisible());

        QSignalSpy ended(&host, &ComposeHost::sessionEnded);
        QVERIFY(first->close());
        // Checked without waiting: the session must have ended, and the signal must have been
        // sent, by the time close() returns.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(host.openSessionCount(), 1);
        QVERIFY(second->close());
        QCOMPARE(host.openSessionCount(), 0);
        QCOMPARE(m_log, (QList<LogEntry>{kOpened, kOpened, kClosed, kClosed}));
        // Still the three from the clicks, so ending a session opens no URL.
        QCOMPARE(m_opened.urls.size(), 3);
    }

    void windowClosedWithoutClick_opensNothing()
    {
        MailExtension extension;
        {
            // The host has a scope of its own inside the extension's: its destruction ends the
            // second session, and the log is read after that. The four entries are thus one pair
            // from close() and one from the host going away.
            ComposeHost host(extension);
            QWidget* window = host.openSession();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY(window->close());
            // A window still open when Mail goes ends its session too.
            QVERIFY(QTest::qWaitForWindowExposed(host.openSession()));
        }
        QCOMPARE(m_log, (QList<LogEntry>{kOpened, kClosed, kOpened, kClosed}));
        QVERIFY(m_opened.urls.isEmpty());
    }

    void panel_showsTheProductTheNoteAndAButtonThatIsNotDefault()
    {
        MailExtension extension;
        ComposeHost host(extension);
        QWidget* window = host.openSession();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->size(), QSize(300, 150));
        QStringList texts;
        for (const QLabel* label : window->findChildren<QLabel*>())
            texts.append(label->text());
        // The whole list is compared, so an additional label or a changed order fails as well as a
        // changed text.
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("Brivane"),
                              QStringLiteral("Mail n'autorise pas une extension à écrire dans le message. "
                                             "L'assistant prépare le texte dans l'application, puis crée "
                                             "le brouillon.")}));
        QPushButton* button = openButton(window);
        QCOMPARE(button->text(), QStringLiteral("Ouvrir l'assistant"));
        // Either property would let the Enter key press the button in a dialog.
        QVERIFY(!button->isDefault() && !button->autoDefault());
        // The whole panel fits the view: nothing is cut at the bottom.
        QVERIFY(button->mapTo(window, QPoint(0, button->height())).y() <= 150 - 14);
    }

    void decideAction_givesNoDecisionAndLogsOnce_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("otherThread");
        QTest::addRow("plain") << QByteArray("From: a@example.org\r\nSubject: Hello\r\n\r\nHi\r\n") << false;
        QTest::addRow("empty") << QByteArray() << false;
        // The length is given because the first byte is zero: without it the array would end there
        // and repeat the empty row.
        QTest::addRow("not mail at all") << QByteArray("\x00\xff\xfe", 3) << false;
        QTest::addRow("from another thread") << QByteArray("Subject: x\r\n\r\n") << true;
    }
    void decideAction_givesNoDecisionAndLogsOnce()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, otherThread);
        int calls = 0;
        // Starts with a value, so it is empty at the end only if the callback really passed "no
        // decision".
        std::optional<MEMessageActionDecision> decision = MEMessageActionDecision::flag;
        QThread* calledOn = nullptr;
        // A failed check inside this lambda leaves only the lambda, so the count is compared again
        // in the test function itself.
        const auto ask = [&] {
            MessageActionHandler::shared().decideAction(MEMessage(message),
                                                        [&](std::optional<MEMessageActionDecision> d) {
                                                            ++calls;
                                                            decision = d;
                                                            calledOn = QThread::currentThread();
                                                        });
            // Called before the operation returned.
            QCOMPARE(calls, 1);
        };
        QThread* expectedThread = QThread::currentThread();
        if (otherThread) {
            std::unique_ptr<QThread> thread(QThread::create([&] {
                // Replaces the test's own thread as the expected one: the callback has to come on
                // the thread that asked, not on the main thread.
                expectedThread = QThread::currentThread();
                ask();
            }));
            thread->start();
            // Once the wait succeeds the thread has ended, so the variables it wrote through
            // references can be read here without a lock.
            QVERIFY(thread->wait(Testing::hangBoundMs));
        } else {
            ask();
        }
        QCOMPARE(calls, 1);
        QVERIFY(!decision.has_value());
        QCOMPARE(calledOn, expectedThread);
        QCOMPARE(m_log, QList<LogEntry>{kDecided});
    }

    void decideAction_throughTheHost_isNoActionForEveryMessage()
    {
        MailExtension extension;
        // The contents differ ("0", "1", "2"), yet each gets no decision and one log entry.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!decideAction(extension, MEMessage(QByteArray::number(i))).has_value());
        QCOMPARE(m_log, (QList<LogEntry>{kDecided, kDecided, kDecided}));
    }

    void translation_followsTheFirstLanguageWithATable_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("button");
        const QString french = QStringLiteral("Ouvrir l'assistant");
        const QString english = QStringLiteral("Open the Assistant");
        // The region is ignored when matching, so en-GB finds the English table and the search
        // stops before "fr".
        QTest::addRow("english") << QStringList{QStringLiteral("en-GB"), QStringLiteral("fr")} << english;
        QTest::addRow("french first") << QStringList{QStringLiteral("fr-CA"), QStringLiteral("en")} << french;
        QTest::addRow("no table, then english")
            << QStringList{QStringLiteral("de-DE"), QStringLiteral("en-US")} << english;
        // German matches nothing, so no table applies and the button shows its French text.
        QTest::addRow("no table at all") << QStringList{QStringLiteral("de")} << french;
    }
    void translation_followsTheFirstLanguageWithATable()
    {
        QFETCH(QStringList, languages);
        QFETCH(QString, button);
        // Declared first so that it outlives the panel. Its destructor takes it out of the
        // application, so the next row starts without this table.
        QTranslator table;
        installTranslation(table, languages);
        MailExtension extension;
        ComposeHost host(extension);
        QCOMPARE(openButton(host.openSession())->text(), button);
    }

    void render_bothAppearances_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addRow("light") << false;
        QTest::addRow("dark") << true;
    }
    void render_bothAppearances()
    {
        QFETCH(bool, dark);
        // The palette belongs to the whole application, so it is kept here and put back once the
        // host and its window are gone.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(desktopPalette(dark));
        MailExtension extension;
        {
            ComposeHost host(extension);
            QWidget* window = host.openSession();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QImage image = window->grab().toImage();
            // The grabbed image is in device pixels: at a ratio of 2 it measures 600 × 300, and
            // the division brings it back to 300 × 150.
            QCOMPARE(image.size() / image.devicePixelRatio(), QSize(300, 150));
            // The panel sits on the window colour of the appearance; the text is drawn in its text colour.
            QCOMPARE(QColor(image.pixel(2, 2)), QApplication::palette().color(QPalette::Window));
            // Each row writes its own file, so dark does not overwrite light. A picture that
            // cannot be written fails the test.
            QVERIFY(image.save(
                QStringLiteral("%1/extension-compose-panel-%2.png")
                    .arg(ViewRenders::folder(), dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        }
        QApplication::setPalette(before);
    }
};

QTEST_MAIN(MailExtensionTest)
#include "tst_MailExtension.moc"
