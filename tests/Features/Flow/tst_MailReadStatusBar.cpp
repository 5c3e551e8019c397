#include "Core/AI/AIService.h"
#include "Core/Mail/MailReadingService.h"
#include "Core/Persistence/AnalysisCache.h"
#include "Core/Persistence/Defaults.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/SecretStore.h"
#include "Core/Support/Errors.h"
#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Flow/MailReadStatusBar.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/TokenLabel.h"
#include "FlowFixtures.h"
#include "FlowScreenFixtures.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"
#include "support/ViewRenders.h"

#include <QCoroTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;
using namespace Corvelle::FlowScreenFixtures;

namespace {

// A plain underlined line of `text` in the status bar's summary look, to compare the summary with.
DS::DottedUnderlineLabel* summaryLine(const QString& text)
{
    return new DS::DottedUnderlineLabel(text, DS::Font::meta(), DS::Palette::Token::textSecondary,
                                        DS::Palette::Token::textSecondary);
}

// A read that reports 40 % and then waits until it is stopped.
class HangingReader final : public MailReadingService
{
public:
    QCoro::Task<QList<ReadMessage>> recentMessages(QString, QString, int, int, Progress progress,
                                                   std::stop_token stop) override
    {
        return run(std::move(progress), std::move(stop));
    }

private:
    static QCoro::Task<QList<ReadMessage>> run(Progress progress, std::stop_token stop)
    {
        progress(40);
        while (!stop.stop_requested())
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        throw Cancelled();
    }
};

// A reading service whose read ends at once with the messages given.
class ReadyReader final : public MailReadingService
{
public:
    explicit ReadyReader(QList<ReadMessage> messages) : m_messages(std::move(messages)) {}
    QCoro::Task<QList<ReadMessage>> recentMessages(QString, QString, int, int, Progress,
                                                   std::stop_token) override
    {
        co_return m_messages;
    }

private:
    QList<ReadMessage> m_messages;
};

// Where `child` stands in `bar`.
QRect inBar(QWidget* bar, const QWidget* child)
{
    return QRect(child->mapTo(bar, QPoint(0, 0)), child->size());
}

// Shows `window` at `size` with `bar` at the top of its column and the room left below it, as the
// message list's column holds the strip, flush with the window's edges.
bool showAtTop(QWidget& window, MailReadStatusBar* bar, QSize size)
{
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    column->addStretch(1);
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// Reads the folder "Clients" of the account "Travail" with `reader` into `flow`, as asked from
// `window`; gives what the read was handed, to read again with.
FlowContext readClients(MailReadModel& reading, QWidget* window, FlowModel* flow, MailReadingService* reader,
                        PreferencesStore* preferences)
{
    FlowContext context;
    context.owner = window;
    context.flowModel = flow;
    context.reader = reader;
    context.preferences = preferences;
    reading.setAccount(QStringLiteral("Travail"));
    reading.setMailbox(QStringLiteral("Clients"));
    reading.read(context);
    return context;
}

} // namespace

// The strip at the top of the message list, in a window of its own: the folder's summary and its
// buttons, a read's progress and its failure, the analysis's setup error; how its lines fit their room.
class MailReadStatusBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        DS::Theme::instance().setReduceMotion(true);
    }

    void statusBar_followsReadingAndAnalysis()
    {
        FlowModel flow(reviewItems());
        MailReadModel reading;
        AnalysisModel analysis;
        int rereads = 0;
        bool settings = false;
        MailReadStatusBar::Actions actions;
        actions.reread = [&] { ++rereads; };
        actions.openSettings = [&] { settings = true; };
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* bar = new MailReadStatusBar(&flow, &reading, &analysis, actions, &window);
        column->addWidget(bar);
        column->addStretch(1);
        window.resize(420, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The demonstration with nothing read: no strip, no room.
        QVERIFY(!bar->isVisible());

        // A Mail folder read.
        QList<ReadMessage> messages{message("m1"), message("m2"), message("m3")};
        QVERIFY(flow.sources()->useMail(QString(), QStringLiteral("Clients"), messages, at(3, 9)));
        QVERIFY(bar->isVisible());
        QCOMPARE(labelText(bar, "summaryAccount"), QStringLiteral("Sur mon Mac"));
        QCOMPARE(labelText(bar, "summaryFolder"), QStringLiteral("Clients · 3 messages"));
        QCOMPARE(labelText(bar, "summaryLine"), QStringLiteral("3 non analysé(s) : priorités inconnues"));
        QVERIFY(Testing::namedChild<DS::DSButton>(bar, u"analyse"_qs)->isVisible());
        QCOMPARE(labelText(bar, "analysisLine"), QString());
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(bar, u"reread"_qs), Qt::LeftButton);
        QCOMPARE(rereads, 1);
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(bar, QStringLiteral("status-bar-summary"));
        }

        // "Analyser…" asks the model: no model configured here, so a setup error and "Ouvrir les paramètres".
        InMemoryDefaults defaults;
        PreferencesStore preferences(defaults);
        auto secrets = std::make_shared<InMemorySecretStore>();
        AIService ai({}, SecretWorker::make(secrets));
        QTemporaryDir cacheDir;
        AnalysisCache cache(cacheDir.path(), ai.keyStore());
        actions.context = [&] {
            FlowContext c;
            c.owner = &window;
            c.ai = &ai;
            c.analysisCache = &cache;
            c.flowModel = &flow;
            c.preferences = &preferences;
            return c;
        };
        auto* second = new MailReadStatusBar(&flow, &reading, &analysis, actions, &window);
        column->insertWidget(0, second);
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(second, u"analyse"_qs), Qt::LeftButton);
        QTRY_VERIFY(analysis.setupError());
        QCOMPARE(labelText(second, "setupError"), *analysis.setupError());
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(second, u"openSettings"_qs), Qt::LeftButton);
        QVERIFY(settings);
        // Tab goes down the strip as it reads: the buttons beside the account, then the row under it.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        Testing::namedChild<DS::DSButton>(second, u"analyse"_qs)->setFocus(Qt::TabFocusReason);
        QStringList reached;
        for (int step = 0; step < 2; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            reached << (focused && second->isAncestorOf(focused) ? focused->objectName() : QString());
        }
        QCOMPARE(reached, (QStringList{u"reread"_qs, u"openSettings"_qs}));
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(second, QStringLiteral("status-bar-setup-error"));
        }
        delete second;

        // Reading over the demonstration: the strip with its progress; "Annuler" brings the empty strip back.
        flow.sources()->useDemo();
        HangingReader reader;
        const FlowContext context = readClients(reading, &window, &flow, &reader, &preferences);
        QTRY_COMPARE(reading.phase().progress(), 40);
        QVERIFY(bar->isVisible());
        QCOMPARE(labelText(bar, "readingText"), QStringLiteral("Lecture de « Clients »… 40 %"));
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(bar, QStringLiteral("status-bar-reading"));
        }
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(bar, u"cancelRead"_qs), Qt::LeftButton);
        QCOMPARE(reading.phase().kind(), MailReadModel::Phase::Kind::cancelled);
        QVERIFY(!bar->isVisible());

        // A refused read shows the failure row with "Réessayer", also over the demonstration.
        flow.replies()->prepare({*find(flow, "a")}, ReplyIntent::acknowledge);
        reading.read(context);
        QCOMPARE(reading.phase().kind(), MailReadModel::Phase::Kind::failed);
        QVERIFY(bar->isVisible());
        QCOMPARE(
            labelText(bar, "readFailure"),
            QStringLiteral("Lecture impossible : Fermez la revue des réponses avant de relire le dossier."));
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(bar, QStringLiteral("status-bar-failure"));
        }
        QTest::mouseClick(Testing::namedChild<DS::DSButton>(bar, u"retryRead"_qs), Qt::LeftButton);
        QCOMPARE(rereads, 2);
    }

    // The folder line with its read time (" · lus à 9 h 05", " · read at 9:05 AM") shows whole in a
    // list of the usual widths, beside buttons of either language ("Relire", "Read again"); only in a
    // list narrower than the line is it cut, with "…", at the strip's edge. Rendered in English, in
    // both appearances.
    void statusBar_folderLineShowsWholeBesideTheButtons_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width"); // the list's
        QTest::addColumn<bool>("whole");
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
            QTest::addRow("%s, narrowest list", qPrintable(language)) << language << 260 << true;
            QTest::addRow("%s, usual list", qPrintable(language)) << language << 340 << true;
            QTest::addRow("%s, too narrow", qPrintable(language)) << language << 170 << false;
        }
    }
    void statusBar_folderLineShowsWholeBesideTheButtons()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        QFETCH(bool, whole);
        InterfaceLanguage::apply({language});
        const auto french = qScopeGuard([] { InterfaceLanguage::apply({QStringLiteral("fr")}); });
        FlowModel flow(reviewItems());
        MailReadModel reading;
        AnalysisModel analysis;
        InMemoryDefaults defaults;
        PreferencesStore preferences(defaults);
        QWidget window;
        auto* bar = new MailReadStatusBar(&flow, &reading, &analysis, {}, &window);
        QVERIFY(showAtTop(window, bar, QSize(width, 160)));
        // A read that ends at once: the line gets its read time.
        ReadyReader reader({message("m1"), message("m2"), message("m3")});
        readClients(reading, &window, &flow, &reader, &preferences);
        QTRY_COMPARE(reading.phase().kind(), MailReadModel::Phase::Kind::done);
        auto* folder = Testing::namedChild<DS::TokenLabel>(bar, u"summaryFolder"_qs);
        QTRY_VERIFY(folder->isVisible());
        QCOMPARE(folder->text(), FlowPresentation::folderLine(QStringLiteral("Clients"), 3,
                                                              FlowPresentation::doneTime(reading.phase())));
        QVERIFY(folder->text().endsWith(WorkItem::clock(reading.phase().at())));
        if (whole && width == 340) {
            for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
                ViewRenders::setAppearance(appearance);
                ViewRenders::save(bar, QStringLiteral("status-bar-read-") + language);
            }
            ViewRenders::setAppearance(DS::Appearance::light);
        }
        QCOMPARE(folder->shownText() == folder->text(), whole);
        if (!whole)
            QVERIFY2(folder->shownText().endsWith(QChar(0x2026)), qPrintable(folder->shownText()));
        QVERIFY(inBar(bar, folder).right() < bar->width());
        for (const char* name : {"analyse", "reread"}) {
            auto* button = Testing::namedChild<DS::DSButton>(bar, QString::fromLatin1(name));
            QVERIFY(button->isVisible());
            QVERIFY(!inBar(bar, folder).intersects(inBar(bar, button)));
        }
    }

    // In a narrow list the summary line keeps to one line, cut with "…" at the strip's edge, rather
    // than wrapping; given the room, it shows whole.
    void statusBar_summaryLineKeepsToOneLine()
    {
        FlowModel flow(reviewItems());
        MailReadModel reading;
        AnalysisModel analysis;
        QWidget window;
        auto* bar = new MailReadStatusBar(&flow, &reading, &analysis, {}, &window);
        QVERIFY(showAtTop(window, bar, QSize(200, 160)));
        QList<ReadMessage> messages{message("m1"), message("m2"), message("m3")};
        QVERIFY(flow.sources()->useMail(QString(), QStringLiteral("Clients"), messages, at(3, 9)));
        auto* line = Testing::namedChild<DS::DottedUnderlineLabel>(bar, u"summaryLine"_qs);
        for (DS::Appearance appearance : {DS::Appearance::light, DS::Appearance::dark}) {
            ViewRenders::setAppearance(appearance);
            ViewRenders::save(&window, QStringLiteral("status-bar-summary-narrow"));
        }
        QCOMPARE(line->text(), QStringLiteral("3 non analysé(s) : priorités inconnues"));
        // It draws the text cut with "…" at its own edge.
        const QString cut =
            QFontMetricsF(DS::Font::meta()).elidedText(line->text(), Qt::ElideRight, line->width());
        QVERIFY2(cut.endsWith(QChar(0x2026)), qPrintable(cut));
        QVERIFY(Testing::drawsAs(line, summaryLine(cut)));
        // One line: no room for a second line of text and its dots.
        QVERIFY(line->height() < 2 * QFontMetrics(line->font()).lineSpacing());
        // Cut at the strip's edge, and clear of the buttons above it.
        QVERIFY(line->mapTo(bar, QPoint(line->width(), 0)).x() <= bar->width());
        for (const char* name : {"analyse", "reread"})
            QVERIFY(!inBar(bar, line).intersects(
                inBar(bar, Testing::namedChild<DS::DSButton>(bar, QString::fromLatin1(name)))));

        window.resize(700, 160);
        QTRY_VERIFY(Testing::drawsAs(line, summaryLine(line->text())));
        // One line: no room for a second line of text and its dots.
        QVERIFY(line->height() < 2 * QFontMetrics(line->font()).lineSpacing());
    }
};

QTEST_MAIN(MailReadStatusBarTest)
#include "tst_MailReadStatusBar.moc"
