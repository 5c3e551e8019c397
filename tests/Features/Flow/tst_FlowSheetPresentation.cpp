/*
 * Checks the texts, symbols and yes-or-no decisions that FlowPresentation gives to the status bar,
 * the review sheet, the consent sheet and the folder sheet. The functions take phases, items,
 * proposals or counts as arguments and return a value, so no flow is built and the calls need no
 * order. Expected texts are the French source strings. Two tests change state shared by the whole
 * process, a translator and the default locale, and put it back before they end.
 */
#include "Features/Flow/FlowSheetPresentation.h"
#include "FlowFixtures.h"

#include <QTest>
#include <QTranslator>

using namespace Corvelle;
using namespace Corvelle::FlowFixtures;
namespace P = Corvelle::FlowPresentation;

// Lets these types be stored in a QVariant, which is how QTest passes table cells to QFETCH. The
// macro has to stand outside any namespace, hence the full names.
Q_DECLARE_METATYPE(Corvelle::MailReadModel::Phase)
Q_DECLARE_METATYPE(Corvelle::AnalysisModel::Phase)
Q_DECLARE_METATYPE(Corvelle::FlowSource)
Q_DECLARE_METATYPE(Corvelle::FlowPresentation::StatusContent)

namespace {

// The English table's entry for the consent sheet's data line, without a compiled .qm.
class EnglishData : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Answers for one context and one source string, recognised by its first word. The source
        // arrives as UTF-8 bytes, so it is decoded before the accented letter is compared.
        if (QLatin1String(context) == QLatin1String("Corvelle::AnalysisModel") &&
            QString::fromUtf8(source).startsWith(QStringLiteral("Expéditeur")))
            return QStringLiteral("Sender (name and address), subject and text of each message, shortened "
                                  "when long");
        // A null string means no entry here, and Qt then goes on to the source text.
        return {};
    }
    // The base class reports itself empty when no file was loaded, and installTranslator then
    // returns false; this override lets the installation succeed.
    bool isEmpty() const override { return false; }
};

// Starts from the shared fixture and sets only the analysis state and the real flag, the two
// things the summary cases spell out.
WorkItem withProcessing(const QString& id, ProcessingStatus processing, bool real = true)
{
    WorkItem w = item(id);
    w.processing = processing;
    w.isReal = real;
    return w;
}

// The result passes canValidate as it is, with the status to review and a text free of brackets,
// so a test can spoil one condition at a time.
ReplyProposal proposal(const QString& id, ReplyIntent intent = ReplyIntent::acknowledge)
{
    ReplyProposal p;
    p.id = id;
    p.intent = intent;
    p.status = ReplyProposal::Status::toReview();
    p.text = QStringLiteral("Bonjour");
    return p;
}

} // namespace

// The tests are grouped by the part of the interface that shows the result. A slot ending in _data
// supplies the rows for the slot of the same name.
class FlowSheetPresentationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- status bar

    void statusContent_followsPhaseThenSource_data()
    {
        using C = P::StatusContent;
        // Reading and failure win over the source, so they show even while the demonstration is on
        // screen. In the other phases the source decides: nothing for the demonstration, the
        // summary for a mailbox, even after a cancelled read.
        QTest::addColumn<MailReadModel::Phase>("phase");
        QTest::addColumn<FlowSource>("source");
        QTest::addColumn<C>("content");
        const FlowSource mail = FlowSource::mail(QStringLiteral("Acc"), QStringLiteral("INBOX"));
        QTest::addRow("reading on demo")
            << MailReadModel::Phase::reading(40) << FlowSource::demo() << C::reading;
        QTest::addRow("failed on demo")
            << MailReadModel::Phase::failed(QStringLiteral("x")) << FlowSource::demo() << C::failure;
        QTest::addRow("failed on mail")
            << MailReadModel::Phase::failed(QStringLiteral("x")) << mail << C::failure;
        QTest::addRow("idle on demo") << MailReadModel::Phase{} << FlowSource::demo() << C::nothing;
        QTest::addRow("cancelled on demo")
            << MailReadModel::Phase::cancelled() << FlowSource::demo() << C::nothing;
        QTest::addRow("cancelled on mail") << MailReadModel::Phase::cancelled() << mail << C::summary;
        QTest::addRow("done on mail")
            << MailReadModel::Phase::done(QDateTime::currentDateTime(), 12) << mail << C::summary;
    }
    void statusContent_followsPhaseThenSource()
    {
        QFETCH(MailReadModel::Phase, phase);
        QFETCH(FlowSource, source);
        QFETCH(P::StatusContent, content);
        QCOMPARE(P::statusContent(phase, source), content);
    }

    void readTexts()
    {
        QCOMPARE(P::readingText(QStringLiteral("INBOX"), 40), QStringLiteral("Lecture de « INBOX »… 40 %"));
        // The hour is written as it is and the minutes are padded to two digits, so 9 and 5 give 9
        // h 05.
        QCOMPARE(P::doneTime(MailReadModel::Phase::done(at(3, 9, 5), 12)), QStringLiteral(" · lus à 9 h 05"));
        // Only a finished read has a time to show; the empty result can be handed to folderLine as
        // it stands.
        QCOMPARE(P::doneTime(MailReadModel::Phase::cancelled()), QString());
        // The time brings its own separator, so folderLine appends it unchanged and leaves no
        // stray dot when it is empty.
        QCOMPARE(P::folderLine(QStringLiteral("Clients/2026"), 12, QStringLiteral(" · lus à 9 h 05")),
                 QStringLiteral("Clients/2026 · 12 messages · lus à 9 h 05"));
    }

    // Folder names are the user's: one holding "%1" or "%2" is shown as it is, and the other values
    // land where they belong.
    void readTexts_keepAFolderNameWithPercentSigns_data()
    {
        // Chained calls of QString::arg would take a marker inside the folder name for one of
        // their own and put the next value there. The rows use the markers such a second pass
        // would pick up, plus a percent sign that is no marker.
        QTest::addColumn<QString>("mailbox");
        QTest::newRow("holding %1") << QStringLiteral("Projets %1");
        QTest::newRow("holding %2") << QStringLiteral("%2 archives");
        QTest::newRow("holding %3 and %1") << QStringLiteral("%3/%1");
        QTest::newRow("a lone percent sign") << QStringLiteral("100 % client");
    }
    void readTexts_keepAFolderNameWithPercentSigns()
    {
        QFETCH(QString, mailbox);
        // The expected text is joined with plus signs, so the test does not itself rely on marker
        // replacement.
        QCOMPARE(P::readingText(mailbox, 40),
                 QStringLiteral("Lecture de « ") + mailbox + QStringLiteral(" »… 40 %"));
        QCOMPARE(P::folderLine(mailbox, 12, QStringLiteral(" · lus à 9 h 05")),
                 mailbox + QStringLiteral(" · 12 messages · lus à 9 h 05"));
        QCOMPARE(P::folderLine(mailbox, 3, QString()), mailbox + QStringLiteral(" · 3 messages"));
    }

    // Items not analysed and items whose analysis failed are counted apart, and either kind keeps
    // the priorities unknown. The merge counts are added only after a re-read.
    void summaryLine_countsOnlyNotAnalysed_andShowsTheMergeOfARereadOnly()
    {
        const QList<WorkItem> items{
            withProcessing(QStringLiteral("a"), ProcessingStatus::notAnalysed()),
            withProcessing(QStringLiteral("b"), ProcessingStatus::failed(QStringLiteral("x"))),
            withProcessing(QStringLiteral("c"), ProcessingStatus::notAnalysed())};
        // Three new messages with none changed or unchanged mean a first read, so no merge counts
        // follow. Compare the last case, where a single unchanged message is enough to show them.
        QCOMPARE(P::summaryLine({items.at(0), items.at(2)}, MergeReport{3, 0, 0, 0}),
                 QStringLiteral("2 non analysé(s) : priorités inconnues"));
        const WorkItem analysed = withProcessing(QStringLiteral("d"), ProcessingStatus::analysed());
        QCOMPARE(P::summaryLine({analysed}, std::nullopt), QStringLiteral("Tous analysés"));
        // A failed analysis leaves the priority unknown: never "Tous analysés" while one is left.
        QCOMPARE(P::summaryLine({items.at(1), analysed}, std::nullopt),
                 QStringLiteral("1 en échec d'analyse : priorités inconnues"));
        // With both kinds present each gets its count: a and c are not analysed, b failed.
        QCOMPARE(P::summaryLine(items, std::nullopt),
                 QStringLiteral("2 non analysé(s), 1 en échec : priorités inconnues"));
        // A re-read where nothing changed still reports, in the order new, changed, unchanged.
        QCOMPARE(P::summaryLine({analysed}, MergeReport{1, 4, 2, 7}),
                 QStringLiteral("Tous analysés · 1 nouveau(x), 2 modifié(s), 4 inchangé(s)"));
        QCOMPARE(P::summaryLine({analysed}, MergeReport{0, 1, 0, 0}),
                 QStringLiteral("Tous analysés · 0 nouveau(x), 0 modifié(s), 1 inchangé(s)"));
    }

    // Empty cells have a meaning: an empty setupError stands for no error, and an empty line for
    // no line at all.
    void analysisLine_data()
    {
        QTest::addColumn<AnalysisModel::Phase>("phase");
        QTest::addColumn<QString>("setupError");
        QTest::addColumn<QString>("line");
        QTest::addRow("idle") << AnalysisModel::Phase{} << QString() << QString();
        QTest::addRow("running") << AnalysisModel::Phase::running(2, 7) << QString()
                                 << QStringLiteral("Analyse IA : 2 / 7…");
        QTest::addRow("finished") << AnalysisModel::Phase::finished(5, 0) << QString()
                                  << QStringLiteral("Analyse IA terminée : 5 analysé(s)");
        QTest::addRow("finished with failures")
            << AnalysisModel::Phase::finished(5, 2) << QString()
            << QStringLiteral("Analyse IA terminée : 5 analysé(s), 2 en échec");
        // A run in which every call failed is still a finished one, and the count of 0 is written
        // out instead of being left off.
        QTest::addRow("finished, every call failed")
            << AnalysisModel::Phase::finished(0, 33) << QString()
            << QStringLiteral("Analyse IA terminée : 0 analysé(s), 33 en échec");
        QTest::addRow("cancelled") << AnalysisModel::Phase::cancelled(3) << QString()
                                   << QStringLiteral("Analyse IA arrêtée : 3 analysé(s)");
        // The phase has a result of its own here, yet the setup error replaces it entirely.
        QTest::addRow("setup error wins") << AnalysisModel::Phase::finished(5, 0)
                                          << QStringLiteral("Aucune clé") << QStringLiteral("Aucune clé");
    }
    void analysisLine()
    {
        QFETCH(AnalysisModel::Phase, phase);
        QFETCH(QString, setupError);
        QFETCH(QString, line);
        const std::optional<QString> error = setupError.isEmpty() ? std::nullopt : std::optional(setupError);
        QCOMPARE(P::analysisLine(phase, error).value_or(QString()), line);
        // value_or hides the difference between no line and an empty one, so the presence of a
        // value is checked too: the idle phase must return nothing, not an empty string.
        QCOMPARE(P::analysisLine(phase, error).has_value(), !line.isEmpty());
    }

    // The first argument is the number of messages still to analyse. An offer needs at least one
    // of them and no run in progress; a cancelled run can be followed by another, even if it had
    // analysed nothing.
    void offersAnalysis_onlyWithPendingAndNoRun()
    {
        QVERIFY(P::offersAnalysis(1, AnalysisModel::Phase{}));
        QVERIFY(P::offersAnalysis(1, AnalysisModel::Phase::cancelled(0)));
        QVERIFY(!P::offersAnalysis(0, AnalysisModel::Phase{}));
        QVERIFY(!P::offersAnalysis(4, AnalysisModel::Phase::running(0, 4)));
    }

    // --- review sheet

    void reviewTitle_namesTheFirstProposalsIntent_elseTheBatchs()
    {
        // The proposal and the batch carry different intents so that the winner shows:
        // proposeSlots from the first proposal. With an empty list only the batch's intent is
        // left.
        QCOMPARE(P::reviewIntent({proposal(QStringLiteral("a"), ReplyIntent::proposeSlots)},
                                 ReplyIntent::followUp),
                 ReplyIntent::proposeSlots);
        QCOMPARE(P::reviewIntent({}, ReplyIntent::followUp), ReplyIntent::followUp);
        QVERIFY(P::reviewTitle(ReplyIntent::followUp).startsWith(QStringLiteral("Revue des réponses — ")));
    }

    void simulatedBadge_untilOneProposalIsReal()
    {
        WorkItem demo = item(QStringLiteral("d"));
        WorkItem real = realItem(QStringLiteral("r"));
        // A real item in the list is not enough to remove the badge; what counts is whether a
        // proposal belongs to one.
        QVERIFY(P::reviewIsSimulated({}, {demo, real}));
        QVERIFY(P::reviewIsSimulated({proposal(QStringLiteral("d"))}, {demo, real}));
        // An id that matches no item cannot be shown to be real, so the review still counts as
        // simulated.
        QVERIFY(P::reviewIsSimulated({proposal(QStringLiteral("gone"))}, {demo, real}));
        QVERIFY(!P::reviewIsSimulated({proposal(QStringLiteral("d")), proposal(QStringLiteral("r"))},
                                      {demo, real}));
        // When its item is gone the proposal is named by its id, so the name is not blank;
        // otherwise the sender's name is used.
        QCOMPARE(P::proposalName(proposal(QStringLiteral("gone")), {demo}), QStringLiteral("gone"));
        QCOMPARE(P::proposalName(proposal(QStringLiteral("d")), {demo}), demo.senderName);
    }

    void placeholders_inTextOrder_andBlockValidation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::addRow("two") << QStringLiteral("Bonjour [Prénom], le [date] convient.")
                             << QStringLiteral("À compléter : [Prénom] · [date]");
        // Brackets count only when something stands between them and they close on the same line,
        // the same limits that validateCurrent keeps in the tests of FlowReplies.
        QTest::addRow("line break inside") << QStringLiteral("Bonjour [Pré\nnom]") << QString();
        QTest::addRow("empty brackets") << QStringLiteral("Bonjour []") << QString();
        QTest::addRow("none") << QStringLiteral("Bonjour Anne") << QString();
    }
    void placeholders_inTextOrder_andBlockValidation()
    {
        QFETCH(QString, text);
        QFETCH(QString, line);
        QCOMPARE(P::placeholderLine(text), line);
        ReplyProposal p = proposal(QStringLiteral("a"));
        p.text = text;
        // The line and the verdict have to agree: a text with a placeholder to list is one that
        // cannot be validated.
        QCOMPARE(P::canValidate(p, false), line.isEmpty());
    }

    void canValidate_onlyAProposalToReviewThatIsNotStale()
    {
        ReplyProposal p = proposal(QStringLiteral("a"));
        QVERIFY(P::canValidate(p, false));
        // The second argument says whether the proposal is stale, and that alone is enough to
        // refuse it.
        QVERIFY(!P::canValidate(p, true));
        p.text = QStringLiteral("   "); // blank: left to the review loop
        // True here does not promise that validation goes through, since validateCurrent refuses a
        // blank text itself.
        QVERIFY(P::canValidate(p, false));
        for (const ReplyProposal::Status& status :
             {ReplyProposal::Status::generating(), ReplyProposal::Status::validated(),
              ReplyProposal::Status::skipped(), ReplyProposal::Status::failed(QStringLiteral("x"))}) {
            // The text is still blank from the step above, which was accepted, so a refusal here
            // can only come from the status.
            p.status = status;
            QVERIFY(!P::canValidate(p, false));
        }
    }

    // The values run validated, skipped, failed, remaining, excluded. Three excluded items do not
    // keep the batch open, but one failed or one remaining proposal does.
    void batchFinished_onlyWithNothingRemainingOrFailed()
    {
        QVERIFY(P::batchFinished({2, 1, 0, 0, 3}));
        QVERIFY(!P::batchFinished({2, 1, 1, 0, 0}));
        QVERIFY(!P::batchFinished({2, 1, 0, 1, 0}));
    }

    // --- consent sheet

    void consentTexts_shareOneSuffix_data()
    {
        // French uses the singular for 0 as well as 1 and the plural from 2 on. Noun and adjective
        // change together, as in 0 message non analysé and 2 messages non analysés.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("button");
        QTest::addRow("0") << 0 << QStringLiteral("0 message non analysé")
                           << QStringLiteral("Analyser 0 message avec l'IA")
                           << QStringLiteral("Analyser 0 message");
        QTest::addRow("1") << 1 << QStringLiteral("1 message non analysé")
                           << QStringLiteral("Analyser 1 message avec l'IA")
                           << QStringLiteral("Analyser 1 message");
        QTest::addRow("2") << 2 << QStringLiteral("2 messages non analysés")
                           << QStringLiteral("Analyser 2 messages avec l'IA")
                           << QStringLiteral("Analyser 2 messages");
    }
    // The message count, the title and the button appear on the same sheet, so all three are
    // checked for the same number.
    void consentTexts_shareOneSuffix()
    {
        QFETCH(int, count);
        QFETCH(QString, messages);
        QFETCH(QString, title);
        QFETCH(QString, button);
        QCOMPARE(P::consentMessages(count), messages);
        QCOMPARE(P::consentTitle(count), title);
        QCOMPARE(P::consentButton(count), button);
    }

    // The note has to name the provider it is given, because it tells the user who will receive
    // the messages.
    void consentProvider_namesTheConfiguredVendor()
    {
        QCOMPARE(AIProviderKinds::displayName(AIProviderKind::openAI), QStringLiteral("OpenAI"));
        QCOMPARE(AIProviderKinds::displayName(AIProviderKind::anthropic), QStringLiteral("Anthropic"));
        QCOMPARE(P::consentProviderNote(AIProviderKind::anthropic),
                 QStringLiteral("Les messages sont transmis à Anthropic uniquement pour cette analyse."));
    }

    // The analysis sends the beginning and the end of a long body: the line says so, in both languages.
    void consentDataLine_saysTheTextIsShortened()
    {
        // Read before the translator is installed, so this is the source text itself.
        QCOMPARE(AnalysisModel::dataSentLabel(),
                 QStringLiteral(
                     "Expéditeur (nom et adresse), objet et texte de chaque message, abrégé s'il est long"));
        EnglishData english;
        // The application keeps a pointer and does not take ownership; the translator lives on
        // this test's stack.
        QVERIFY(QCoreApplication::installTranslator(&english));
        // The same call now gives the other language, so the label has to be looked up at each
        // call and not kept from the first one.
        QCOMPARE(AnalysisModel::dataSentLabel(),
                 QStringLiteral(
                     "Sender (name and address), subject and text of each message, shortened when long"));
        // An installed translator serves the whole process; removing it leaves the tests that
        // follow with the French source texts.
        QCoreApplication::removeTranslator(&english);
    }

    // --- folder-reading sheet

    void folderSymbol_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("inbox");
        QTest::addRow("INBOX") << QStringLiteral("INBOX") << QStringLiteral("tray") << true;
        // Case is ignored when the inbox name is recognised.
        QTest::addRow("Inbox") << QStringLiteral("Inbox") << QStringLiteral("tray") << true;
        QTest::addRow("Boîte NFC") << QStringLiteral("Boîte de réception") << QStringLiteral("tray") << true;
        // The same name with its accents as separate combining marks. Both forms look alike but
        // differ as strings, so the path has to be normalised before it is compared.
        QTest::addRow("Boîte NFD")
            << QStringLiteral("Boîte de réception").normalized(QString::NormalizationForm_D)
            << QStringLiteral("tray") << true;
        // Accents are not simply stripped: Réception alone is an ordinary folder, while the
        // unaccented Reception in the next row is an inbox.
        QTest::addRow("Réception accented")
            << QStringLiteral("Réception") << QStringLiteral("folder") << false;
        QTest::addRow("reception") << QStringLiteral("Reception") << QStringLiteral("tray") << true;
        // The inbox name has to be the whole path, so a subfolder called INBOX stays an ordinary
        // folder.
        QTest::addRow("inbox in a path")
            << QStringLiteral("Clients/INBOX") << QStringLiteral("folder") << false;
        // Holds the words for two symbols, archive and sent. Sent is tested first, so the paper
        // plane wins; swapping the two checks would break this row.
        QTest::addRow("sent before archive")
            << QStringLiteral("Archives/Envoyés") << QStringLiteral("paperplane") << false;
        QTest::addRow("trash") << QStringLiteral("[Gmail]/Corbeille") << QStringLiteral("trash") << false;
        QTest::addRow("junk NFD")
            << QStringLiteral("Courrier indésirable").normalized(QString::NormalizationForm_D)
            << QStringLiteral("xmark.bin") << false;
        QTest::addRow("drafts") << QStringLiteral("Brouillons") << QStringLiteral("doc") << false;
        // The word is found inside a longer name, so the year after it does not matter.
        QTest::addRow("archive") << QStringLiteral("Archive 2024") << QStringLiteral("archivebox") << false;
        QTest::addRow("other") << QStringLiteral("Clients/Dupont") << QStringLiteral("folder") << false;
    }
    void folderSymbol()
    {
        QFETCH(QString, path);
        QFETCH(QString, symbol);
        QFETCH(bool, inbox);
        QCOMPARE(P::folderSymbol(path), symbol);
        // The two functions have to agree: in these rows a path is an inbox exactly when its
        // symbol is the tray.
        QCOMPARE(P::isInboxPath(path), inbox);
    }

    void listDuration_hasADecimalCommaWhateverTheLanguage()
    {
        QCOMPARE(P::listDurationText(1.5), QStringLiteral("Liste à jour · chargée en 1,5 s"));
        // One decimal is kept, so 0.04 rounds down to 0,0 and is still written out.
        QCOMPARE(P::listDurationText(0.04), QStringLiteral("Liste à jour · chargée en 0,0 s"));
        // This locale writes a decimal point, so a text that followed the default locale would
        // read 12.3 and fail below.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(P::listDurationText(12.34), QStringLiteral("Liste à jour · chargée en 12,3 s"));
        // The default locale is shared by the whole process, so it is set back to the C locale for
        // the tests that follow.
        QLocale::setDefault(QLocale::c());
    }

    // A choice is an account with one of its folders, and both must match in the same entry. Notes
    // is listed and so is Travail, but Notes belongs to the other account, so the pair is refused.
    void choice_staysOnlyWhileItsAccountListsIt()
    {
        const QList<CleanupAccount> accounts{{QStringLiteral("Travail"), {QStringLiteral("INBOX")}},
                                             {QString(), {QStringLiteral("Notes")}}};
        QVERIFY(P::choiceStillListed({QStringLiteral("Travail"), QStringLiteral("INBOX")}, accounts));
        QVERIFY(P::choiceStillListed({QString(), QStringLiteral("Notes")}, accounts));
        QVERIFY(!P::choiceStillListed({QStringLiteral("Travail"), QStringLiteral("Notes")}, accounts));
        QVERIFY(!P::choiceStillListed({QStringLiteral("Perso"), QStringLiteral("INBOX")}, accounts));
        // An account without a name is matched like the others, but shown under a fixed label,
        // since there is no name to put before the folder.
        QCOMPARE(P::choiceText({QString(), QStringLiteral("Notes")}), QStringLiteral("Sur mon Mac › Notes"));
    }
};

// The translator test needs an application object but no window, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(FlowSheetPresentationTest)
#include "tst_FlowSheetPresentation.moc"
