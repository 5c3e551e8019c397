/*
 * Drives the admin page in a window, from its empty state through confirmation, cancelling, a run
 * and its results, and saves screenshots of those states. A Harness holds the stores, the analysis
 * model and the bench; OracleProvider answers requests in place of a vendor; Shown builds the page
 * over the harness and waits until it has read the stores. Tests click or press keys on controls
 * found by name, then read back the rows and blocks shown. The harness has to outlive the Shown
 * built on it, and its bench carries the run, which therefore goes on when a page closes.
 */
#include "AdminFixtures.h"
#include "Core/AI/AIError.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Features/Flow/FlowContext.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Settings/AdminFormComponents.h"
#include "Features/Settings/AdminView.h"
#include "Features/Settings/BenchResultView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DestructiveTextButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/GroupedForm.h"
#include "Features/Shared/PageStack.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"
#include "support/AwaitTask.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Corvelle;
using namespace AdminFixtures;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Corvelle::DS::Appearance)

namespace {

// Upper bound for a bench run or a batch analysis. The waits end as soon as their condition holds,
// so a generous value costs time only when a test fails.
constexpr int kRunDeadlineMs = 60000;

// Whether the first setting of the bench's run has taken at least `cases` cases.
bool firstSettingHasTaken(const ClassificationBench& bench, int cases)
{
    // The list can still be empty just after a run starts, hence the test before first(). At least
    // rather than exactly, because more cases can arrive between two polls.
    const QList<BenchResult> results = bench.results();
    return !results.isEmpty() && results.first().cases.size() >= cases;
}

// Finds the first reference case, in list order, whose subject stands in the request's text, or
// null for other content. Recognition rests on the subject alone, so a subject that also appears
// in a later case's text would catch that case too.
const ReferenceCase* caseIn(const QString& content)
{
    for (const ReferenceCase& c : ReferenceSet::cases()) {
        if (content.contains(c.subject))
            return &c;
    }
    return nullptr;
}

// Turns a level into the urgency word of an answer; levels other than critical and medium become
// planned. confirmedRun_fillsTheBlocksAndOutlivesThePage expects 28/28 priorities from these
// words, so they have to match the way the analysis reads them back into levels.
QString urgencyFor(PriorityLevel level)
{
    switch (level) {
    case PriorityLevel::critical:
        return QStringLiteral("now");
    case PriorityLevel::medium:
        return QStringLiteral("today");
    default:
        return QStringLiteral("planned");
    }
}

// A vendor that knows the reference set: "claude-haiku-5-5" answers every case as its row accepts;
// "claude-sonnet-5-5" misses the urgencies of cases 21 and 22, raises a false alarm on case 15 and
// fails on case 09 and 10. Each answer comes after a short pause.
class OracleProvider final : public AIProvider
{
public:
    // The pause is shared with the test, which can change it between runs: renders goes from 1 to
    // 40 ms without new providers. Left out, a provider gets a pause of its own of 1 ms.
    explicit OracleProvider(AIProviderKind kind, std::shared_ptr<int> pauseMs = std::make_shared<int>(1))
        : m_kind(kind), m_pauseMs(std::move(pauseMs))
    {
    }
    AIProviderKind kind() const override { return m_kind; }
    QCoro::Task<QList<AIModelInfo>> listModels(QString, std::stop_token) const override { co_return {}; }
    QCoro::Task<void> verifyAccess(QString, std::optional<QString>, std::stop_token) const override
    {
        co_return;
    }
    QCoro::Task<AIResponse> complete(AIRequest request, QString, std::stop_token) const override
    {
        // Not a coroutine itself: it reads the pause now and hands copies to a static coroutine,
        // so an answer still sleeping does not touch this object, and a changed pause applies to
        // later requests.
        return answer(m_kind, *m_pauseMs, std::move(request));
    }

private:
    static QCoro::Task<AIResponse> answer(AIProviderKind kind, int pauseMs, AIRequest request)
    {
        // Suspends even for 1 ms, so answers arrive through the event loop and the page can be
        // seen between two cases.
        co_await QCoro::sleepFor(std::chrono::milliseconds(pauseMs));
        const ReferenceCase* reference = caseIn(request.untrustedContent);
        QString nature = QStringLiteral("notification");
        QString urgency = QStringLiteral("planned");
        QString summary = QStringLiteral("Message de test sans suite à donner.");
        if (reference) {
            nature = MailNatures::id(reference->natures.first());
            urgency = urgencyFor(reference->levels.first());
            summary = reference->subject;
            if (request.model == QStringLiteral("claude-sonnet-5-5")) {
                // The exception leaves the coroutine and reaches whoever awaits the answer, so the
                // bench gets an error instead of a response for these two cases.
                if (reference->id == QStringLiteral("09") || reference->id == QStringLiteral("10"))
                    throw AIError::server(503);
                if (reference->id == QStringLiteral("21") || reference->id == QStringLiteral("22"))
                    urgency = QStringLiteral("planned");
                if (reference->id == QStringLiteral("15"))
                    urgency = QStringLiteral("now");
            }
        }
        co_return AIResponse{analysisJSON(nature, urgency, summary), request.model, kind, AIUsage{1180, 140},
                             false};
    }

    AIProviderKind m_kind;
    std::shared_ptr<int> m_pauseMs;
};

// The page in a window of the panel's page size, over the background.
struct Shown
{
    std::unique_ptr<AdminModel> model; // outlives the page
    // Members are destroyed in reverse order, so the window and the page inside it go before the
    // model they read.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    AdminView* page = nullptr;

    explicit Shown(AdminContext ctx, std::function<QDateTime()> clock = {})
        : model(std::make_unique<AdminModel>(ctx, std::move(clock)))
    {
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new AdminView(model.get());
        layout->addWidget(page);
        window->resize(670, 592);
        window->show();
        // The page reads the keys and the cache's key off the window's thread as it is built.
        const int cached = ctx.cache->count();
        // Tests read rows right after construction, which works because of this wait. The count is
        // taken from the cache rather than fixed, since a test may store analyses beforehand. On
        // failure the macro returns from the constructor: the test is marked failed but goes on.
        QTRY_VERIFY(showsTheStores(*model, ctx, cached));
    }

    // Grows the window to the whole page, then writes <name>-<language>-<appearance>.png.
    void render(const QString& name, const QString& language) const
    {
        // Pending layout work is done first so that the size hint is current, and again after the
        // resize so that the saved picture shows the new size. 592 stays the minimum height for a
        // short page.
        QCoreApplication::processEvents();
        window->resize(670, std::max(592, page->widget()->sizeHint().height()));
        QCoreApplication::processEvents();
        ViewRenders::save(window.get(), QStringLiteral("admin-") + name + QLatin1Char('-') + language);
    }

    // A control of the page by name, null while the page does not show it (each stage of the bench is
    // built once and hidden while another shows).
    template <typename T> T* find(const QString& name) const { return Testing::shownChild<T>(page, name); }
    // The result blocks shown, top to bottom.
    QList<BenchResultView*> resultViews() const
    {
        return Testing::namedChildren<BenchResultView>(page, u"benchResult"_qs);
    }
};

// The lines a result block shows, top to bottom (case lines as "<id> <subject> <nature> <level> <note>").
QStringList shownLines(const BenchResultView* block)
{
    QStringList lines;
    // The head's labels are direct children, in the order they were made.
    for (QLabel* l : block->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // isHidden tells whether the label itself was hidden, not whether a parent is off screen,
        // so a label is left out by its own flag alone.
        if (!l->isHidden())
            lines.append(l->text());
    }
    // Restricted to direct children, like the labels above, so head and case rows are not read
    // twice. Inside a row, hidden or empty labels are kept: a case without a note ends in a space.
    for (QWidget* row : Testing::namedChildren<QWidget>(block, u"benchCase"_qs, Qt::FindDirectChildrenOnly)) {
        QStringList parts;
        for (QLabel* l : row->findChildren<QLabel*>())
            parts.append(l->text());
        lines.append(parts.join(QLatin1Char(' ')));
    }
    return lines;
}

QString sectionTitle(const DS::FormSection* section)
{
    return Testing::namedChild<QLabel>(section, u"formSectionTitle"_qs)->text();
}

QStringList rowTexts(const DS::FormSection* section)
{
    QStringList texts;
    const QLayout* rows = Testing::namedChild<QWidget>(section, u"formSectionBox"_qs)->layout();
    for (int i = 0; i < rows->count(); ++i) {
        QWidget* row = rows->itemAt(i)->widget();
        if (!row)
            continue;
        // The bench's stage shows one of its pages.
        if (auto* stages = qobject_cast<DS::PageStack*>(row))
            row = stages->currentPage();
        // Rows of other types are passed over. A row with an empty value gives its label alone, so
        // a plain line reads Aucune clé IA enregistrée. while a pair reads Analyses gardées = 0.
        if (qobject_cast<DS::FormValueRow*>(row)) {
            const QString label = Testing::namedChild<QLabel>(row, u"formRowLabel"_qs)->text();
            const QString value = Testing::namedChild<QLabel>(row, u"formRowValue"_qs)->text();
            texts.append(value.isEmpty() ? label : label + QStringLiteral(" = ") + value);
        }
    }
    return texts;
}

// Runs a batch analysis of a few reference messages through the analysis model, so that the costs
// section has something to show.
void analyseSome(Harness& h, FlowModel& flow)
{
    h.preferences->ai()->setProvider(AIProviderKind::anthropic, AISettingsStore::Task::classification);
    h.preferences->ai()->setModel(QStringLiteral("claude-haiku-5-5"), AIProviderKind::anthropic);
    FlowContext ctx;
    ctx.owner = h.owner.get();
    ctx.ai = &*h.ai;
    ctx.preferences = h.preferences;
    ctx.analysisCache = h.cache.get();
    ctx.flowModel = &flow;
    ctx.analysisModel = h.analysis;
    h.analysis->prepare(ctx);
    // The request may not be there as soon as prepare returns, and it is dereferenced below, so it
    // is waited for; on failure the macro leaves this helper before that happens.
    QTRY_VERIFY(h.analysis->request());
    QSignalSpy phase(h.analysis, &AnalysisModel::phaseChanged);
    h.analysis->start(ctx, *h.analysis->request());
    // The duration is set once the batch has ended, so waiting for it also keeps the local ctx in
    // scope until then.
    QTRY_VERIFY_WITH_TIMEOUT(h.analysis->lastDuration().has_value(), kRunDeadlineMs);
}

} // namespace

class AdminViewTest : public QObject
{
    Q_OBJECT

private:
    QString m_language = QStringLiteral("fr");

    // Changes the interface language and the default locale together, for the whole process; a
    // value other than en gives the French locale. renders ends on an English row, which is why
    // cleanupTestCase calls this once more.
    void setLanguage(const QString& language)
    {
        m_language = language;
        InterfaceLanguage::apply({language});
        QLocale::setDefault(language == QStringLiteral("en")
                                ? QLocale(QLocale::English, QLocale::UnitedStates)
                                : QLocale(QLocale::French, QLocale::France));
    }

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        setLanguage(QStringLiteral("fr"));
    }
    void cleanupTestCase() { setLanguage(QStringLiteral("fr")); }

    void freshPage_showsTheEmptyStateOfEverySection()
    {
        // The two flags say whether an OpenAI and an Anthropic key are present, in that order;
        // with no arguments, both are.
        Harness h(false, false);
        Shown shown(h.ctx(), [] { return QDateTime(QDate(2026, 3, 10), QTime(9, 0)); });
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        QCOMPARE(sectionTitle(Testing::namedChild<DS::FormSection>(shown.page, u"costsSection"_qs)),
                 QStringLiteral("Coûts de la dernière analyse"));
        QCOMPARE(rowTexts(Testing::namedChild<DS::FormSection>(shown.page, u"costsSection"_qs)),
                 (QStringList{QStringLiteral("Aucune analyse depuis le lancement."),
                              QStringLiteral("Repris du cache (dernière préparation) = 0"),
                              QStringLiteral("Analyses aujourd'hui = 0 / 300")}));
        QCOMPARE(sectionTitle(Testing::namedChild<DS::FormSection>(shown.page, u"cacheSection"_qs)),
                 QStringLiteral("Cache chiffré des analyses"));
        QCOMPARE(rowTexts(Testing::namedChild<DS::FormSection>(shown.page, u"cacheSection"_qs)),
                 QStringList{QStringLiteral("Analyses gardées = 0")});
        QCOMPARE(sectionTitle(Testing::namedChild<DS::FormSection>(shown.page, u"benchSection"_qs)),
                 QStringLiteral("Banc d'essai du classement"));
        QCOMPARE(rowTexts(Testing::namedChild<DS::FormSection>(shown.page, u"benchSection"_qs)),
                 QStringList{QStringLiteral("Aucune clé IA enregistrée.")});
        QVERIFY(!shown.find<DS::DSButton>(QStringLiteral("benchFull")));
    }

    // "Vider le cache" asks nothing: the cache is emptied and the row shows 0.
    void clearCache_emptiesAtOnce()
    {
        Harness h;
        FlowAnalysis a;
        a.nature = MailNature::invoice;
        a.summary = QStringLiteral("Facture de mars à régler.");
        // Stored before the page is built, so Shown waits for a count of 1 before the row is first
        // read.
        h.cache->store(a, QStringLiteral("hash-1"), QDateTime::currentDateTime());
        Shown shown(h.ctx());
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        QCOMPARE(rowTexts(Testing::namedChild<DS::FormSection>(shown.page, u"cacheSection"_qs)).first(),
                 QStringLiteral("Analyses gardées = 1"));
        auto* clear = shown.find<DS::DestructiveTextButton>(QStringLiteral("clearCache"));
        QVERIFY(clear);
        QTest::mouseClick(clear, Qt::LeftButton);
        // Read straight after the click with no QTRY, so the test fails if clearing becomes
        // asynchronous or starts to ask for confirmation.
        QCOMPARE(rowTexts(Testing::namedChild<DS::FormSection>(shown.page, u"cacheSection"_qs)).first(),
                 QStringLiteral("Analyses gardées = 0"));
        QCOMPARE(h.cache->count(), 0);
    }

    // Launch buttons, confirmation, "Annuler": back to the buttons, nothing sent.
    void launchAndCancel_sendNothing()
    {
        Harness h(true, false);
        Shown shown(h.ctx());
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        QVERIFY(!shown.find<DS::DSButton>(QStringLiteral("benchShortcut")));
        auto* full = shown.find<DS::DSButton>(QStringLiteral("benchFull"));
        QVERIFY(full);
        QCOMPARE(full->text(), QStringLiteral("Banc complet (7 réglages)…"));

        QTest::mouseClick(full, Qt::LeftButton);
        QTRY_VERIFY(shown.find<DS::DSButton>(QStringLiteral("benchSend")));
        // 224 is 8 × 28: seven OpenAI settings, one of which can ask a second model and so counts
        // twice.
        QCOMPARE(shown.find<DS::DSButton>(QStringLiteral("benchSend"))->text(),
                 QStringLiteral("Envoyer 224 appels"));
        QTest::mouseClick(shown.find<DS::DSButton>(QStringLiteral("benchCancel")), Qt::LeftButton);
        QTRY_VERIFY(shown.find<DS::DSButton>(QStringLiteral("benchFull")));
        QVERIFY(!shown.find<DS::DSButton>(QStringLiteral("benchSend")));
        // A run starts at once when confirmed: none started, so nothing was or will be sent.
        QCOMPARE(h.bench->phase(), ClassificationBench::Phase::idle());
        QVERIFY(h.server.received.isEmpty());
    }

    // From the keyboard, with no Anthropic key (the shortcut hidden): Space on the full bench shows the
    // confirmation with the focus on "Annuler"; Space there goes back to the launch buttons with the
    // focus on the full bench, the first one shown, and nothing is sent.
    void launchAndCancel_fromTheKeyboard_keepsTheFocusOnTheShownButton()
    {
        Harness h(true, false);
        Shown shown(h.ctx());
        // Keyboard focus needs the active window; an exposed one is not enough.
        shown.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown.window.get()));
        auto* full = shown.find<DS::DSButton>(QStringLiteral("benchFull"));
        QVERIFY(full);
        QVERIFY(!shown.find<DS::DSButton>(QStringLiteral("benchShortcut")));
        full->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(full->hasFocus());
        QTest::keyClick(full, Qt::Key_Space);
        QTRY_VERIFY(shown.find<DS::DSButton>(QStringLiteral("benchSend")));
        // Focus may move after the page switch, so it is polled. The next key goes to whatever has
        // the focus, as it would for a user.
        QTRY_COMPARE(QApplication::focusWidget(), shown.find<DS::DSButton>(QStringLiteral("benchCancel")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(shown.find<DS::DSButton>(QStringLiteral("benchFull")));
        // The same pointer can be compared because the launch page is hidden, not rebuilt, while
        // the confirmation shows.
        QCOMPARE(QApplication::focusWidget(), full);
        QVERIFY(h.server.received.isEmpty());
    }

    // A run confirmed on the page fills one block per setting; closing the page midway stops nothing.
    void confirmedRun_fillsTheBlocksAndOutlivesThePage()
    {
        Harness h(false, true);
        // Answers slow enough that the run is seen under way (28 cases take about a second).
        auto pauseMs = std::make_shared<int>(30);
        h.useProviders({std::make_shared<OracleProvider>(AIProviderKind::openAI, pauseMs),
                        std::make_shared<OracleProvider>(AIProviderKind::anthropic, pauseMs)});
        QSignalSpy finished(h.bench, &ClassificationBench::runFinished);
        {
            // The inner scope destroys page, window and model while h.bench goes on with the run.
            Shown shown(h.ctx());
            QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
            QTest::mouseClick(shown.find<DS::DSButton>(QStringLiteral("benchShortcut")), Qt::LeftButton);
            QTRY_VERIFY(shown.find<DS::DSButton>(QStringLiteral("benchSend")));
            QCOMPARE(shown.find<DS::DSButton>(QStringLiteral("benchSend"))->text(),
                     QStringLiteral("Envoyer 28 appels"));
            QTest::mouseClick(shown.find<DS::DSButton>(QStringLiteral("benchSend")), Qt::LeftButton);
            QTRY_VERIFY(shown.find<DS::DSButton>(QStringLiteral("benchStop")));
            // isEmpty is tested first because the block may not exist yet when polling starts. Two
            // cases are enough to show that the block fills during the run and not at its end.
            QTRY_VERIFY(!shown.resultViews().isEmpty() &&
                        shown.resultViews().first()->block().cases.size() >= 2);
        }
        // wait() returns true for a signal emitted after it is called, not for an earlier one, so
        // the run has to be still going here. Closing the page after about 2 cases leaves some 26
        // answers of 30 ms, or 780 ms.
        QVERIFY(finished.wait(kRunDeadlineMs));

        Shown again(h.ctx());
        QVERIFY(QTest::qWaitForWindowExposed(again.window.get()));
        QCOMPARE(again.resultViews().size(), 1);
        const QStringList lines = shownLines(again.resultViews().first());
        QCOMPARE(lines.at(0), QStringLiteral("claude-haiku-5-5"));
        QCOMPARE(lines.at(1), QStringLiteral("Acceptable"));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("Catégorie 28/28 · priorité 28/28 · urgences 8/8")));
        // Case lines begin with their two-digit id and the head's lines do not, so the pattern
        // counts the cases.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^\\d\\d "))).size(), 28);
        QVERIFY(again.find<DS::DSButton>(QStringLiteral("benchShortcut")));
    }

    void longSubject_staysOnOneLine()
    {
        const QString subject =
            QStringLiteral("Un objet beaucoup trop long pour tenir sur une seule ligne du bloc de "
                           "résultats, même dans un panneau large, répété ")
                .repeated(3);
        AdminPresentation::ResultBlock block;
        block.label = QStringLiteral("claude-haiku-5-5");
        AdminPresentation::CaseLine line;
        line.id = QStringLiteral("01");
        line.subject = subject;
        line.nature = QStringLiteral("Facture");
        line.level = QStringLiteral("Haute");
        block.cases = {line};
        BenchResultView view(block);
        view.resize(300, view.sizeHint().height());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        DS::TokenLabel* label = nullptr;
        // text() still returns the full subject when the label shows a shortened one, so the label
        // can be found by it; shownText() gives what is displayed.
        for (auto* l : Testing::namedChild<QWidget>(&view, u"benchCase"_qs)->findChildren<DS::TokenLabel*>())
            if (l->text() == subject)
                label = l;
        QVERIFY(label);
        QVERIFY(!label->wordWrap());
        QVERIFY(label->height() < 2 * label->fontMetrics().lineSpacing());
        QVERIFY(label->shownText().endsWith(QStringLiteral("…")));
        QCOMPARE(label->toolTip(), subject);
    }

    // Screenshots of the page in its states, in both appearances and both languages.
    void renders_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<DS::Appearance>("appearance");
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
            QTest::addRow("%s light", qPrintable(language)) << language << DS::Appearance::light;
            QTest::addRow("%s dark", qPrintable(language)) << language << DS::Appearance::dark;
        }
    }
    void renders()
    {
        QFETCH(QString, language);
        QFETCH(DS::Appearance, appearance);
        setLanguage(language);
        DS::Theme::instance().setSetting(appearance == DS::Appearance::dark ? DS::AppearanceSetting::dark
                                                                            : DS::AppearanceSetting::light);
        {
            Harness h(false, false);
            Shown shown(h.ctx());
            QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
            shown.render(QStringLiteral("nokey"), language);
        }

        Harness h;
        auto pauseMs = std::make_shared<int>(1);
        h.useProviders({std::make_shared<OracleProvider>(AIProviderKind::openAI, pauseMs),
                        std::make_shared<OracleProvider>(AIProviderKind::anthropic, pauseMs)});
        QList<WorkItem> items;
        for (int i = 0; i < 4; ++i)
            items.append(ReferenceSet::cases()[i].item(QDateTime::currentDateTime()));
        auto* flow = new FlowModel(items, h.owner.get());
        analyseSome(h, *flow);

        Shown shown(h.ctx());
        QVERIFY(QTest::qWaitForWindowExposed(shown.window.get()));
        shown.render(QStringLiteral("ready"), language);

        QTest::mouseClick(shown.find<DS::DSButton>(QStringLiteral("benchFull")), Qt::LeftButton);
        QTRY_VERIFY(shown.find<DS::DSButton>(QStringLiteral("benchSend")));
        shown.render(QStringLiteral("confirming"), language);
        // Cancelled because the runs below are started on the bench itself, with three settings,
        // and the page follows them from there.
        QTest::mouseClick(shown.find<DS::DSButton>(QStringLiteral("benchCancel")), Qt::LeftButton);
        QTRY_VERIFY(shown.find<DS::DSButton>(QStringLiteral("benchShortcut")));

        // The three Anthropic settings; the first stopped by hand midway shows no verdict.
        QSignalSpy finished(h.bench, &ClassificationBench::runFinished);
        const QList<AnalysisConfig> anthropic = ClassificationBench::candidates(
            [](AIProviderKind kind) { return kind == AIProviderKind::anthropic; });
        h.bench->run(*h.ai, anthropic);
        // With at least 4 of the 28 cases in, the picture shows a partly filled block. The run
        // must still be under way when finished.wait is reached, since that sees later signals
        // alone.
        QTRY_VERIFY_WITH_TIMEOUT(firstSettingHasTaken(*h.bench, 4), kRunDeadlineMs);
        shown.render(QStringLiteral("running"), language);
        QVERIFY(finished.wait(kRunDeadlineMs));
        shown.render(QStringLiteral("results"), language);
        QCOMPARE(shown.resultViews().size(), 3);
        // Compared with the translated word because this test also runs in English.
        QCOMPARE(shown.resultViews()[1]->block().verdict,
                 std::optional(QCoreApplication::translate("ClassificationBench", "Insuffisant")));

        // Slow enough answers that the run is still under way when "Arrêter" is clicked.
        *pauseMs = 40;
        // The providers hold the same pause pointer, so the new value reaches them without another
        // setup. With 5 of 28 cases taken, about 23 × 40 = 920 ms remain in the first setting
        // alone.
        h.bench->run(*h.ai, anthropic);
        QTRY_VERIFY_WITH_TIMEOUT(firstSettingHasTaken(*h.bench, 5), kRunDeadlineMs);
        QVERIFY(shown.find<DS::DSButton>(QStringLiteral("benchStop")));
        QTest::mouseClick(shown.find<DS::DSButton>(QStringLiteral("benchStop")), Qt::LeftButton);
        // The click asks for the stop and runFinished follows through the event loop, which is why
        // it can still be caught here.
        QVERIFY(finished.wait(kRunDeadlineMs));
        // A setting with fewer than 28 cases taken gets no verdict, so nullopt shows that the run
        // was cut short.
        QCOMPARE(shown.resultViews()[0]->block().verdict, std::nullopt);
        shown.render(QStringLiteral("stopped"), language);
    }
};

QTEST_MAIN(AdminViewTest)
#include "tst_AdminView.moc"
