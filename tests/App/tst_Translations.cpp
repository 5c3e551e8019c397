/*
 * Checks the interface texts in French, the source language, and in English, the translated one.
 * The first tests read the .ts table as XML and check its contents; others load the compiled
 * table, or call the code that shows a text and compare what comes back. Shown texts travel
 * through the data tables as functions, so that each is built only after the test has applied a
 * language. That language is state shared by the whole process, which is why cleanup() puts French
 * back after each test.
 */
#include "App/AppDelegate.h"
#include "Core/Mail/CleanupTypes.h"
#include "Core/Models/FlowRecords.h"
#include "Core/Models/PriorityLevel.h"
#include "Core/Models/WorkItemVocabulary.h"
#include "Core/Models/WorkQueue.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Core/Security/KeychainService.h"
#include "Features/Assistant/AssistantView.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Onboarding/AIStepModel.h"
#include "Features/Onboarding/OnboardingView.h"
#include "Features/Settings/AISettingsPresentation.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Corvelle;

// A text as a screen or a presentation rule gives it, in the language applied when it is called.
using ShownText = std::function<QString()>;
// Lets a function be a column type in a QtTest data table. A finished string would not do: the
// data functions run before the test applies a language, so both languages would be compared with
// one and the same text.
Q_DECLARE_METATYPE(ShownText)

namespace {

// One message of a translation table. The type is the attribute of the translation element, empty
// for a finished translation. LookupRecorder reuses the struct with only the context and the
// source filled in.
struct Entry
{
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Reads the messages in document order. A file that cannot be opened gives an empty list, which
// the callers refuse, because a loop over nothing would pass. atEnd() also turns true on an XML
// error, which leaves the entries read up to there.
QList<Entry> readTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Entry> entries;
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Starts afresh with the current context, so that no field of the previous message is
            // carried over. The entry is stored at its translation element, which therefore has to
            // follow the source.
            entry = Entry{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = xml.readElementText();
            entries.append(entry);
        }
    }
    return entries;
}

// The values a text puts in, each once: a French text may repeat one ("message%2 non analysé%2", the
// plural suffix twice) where its English needs it once.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList found;
    for (const auto& match : marker.globalMatch(text))
        found.append(match.captured());
    // Sorted so that a translation may put the values in another order: a text with %2 before %1
    // gives the same list as one with %1 before %2.
    found.sort();
    found.removeDuplicates();
    return found;
}

// Installed on top of the English table, notes every text looked up while it is installed and lets the
// lookup go on to the table.
class LookupRecorder : public QTranslator
{
public:
    // A null string tells Qt that this translator has no text, and Qt then asks the one installed
    // before it. The texts shown stay those of the table while they are being noted.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Qt's own question when a table is installed in a GUI application, not a text of ours.
        if (qstrcmp(context, "QGuiApplication") == 0 && qstrcmp(source, "QT_LAYOUT_DIRECTION") == 0)
            return {};
        m_seen.append({QString::fromUtf8(context), QString::fromUtf8(source), {}, {}});
        return {};
    }
    // No table is ever loaded here, so the inherited answer would be true and the recorder would
    // count as having nothing to offer.
    bool isEmpty() const override { return false; }
    const QList<Entry>& seen() const { return m_seen; }

private:
    mutable QList<Entry> m_seen;
};

// One real item per reason a message is left out of a reply batch, in the rules' order.
QList<WorkItem> oneItemPerExclusion()
{
    QList<WorkItem> items;
    // All five start out analysed, with an ordinary sender, a reply expected and no dossier
    // candidates set. Each change after the loop alters one of these for one item, so that each
    // item gets its own reason.
    for (int n = 1; n <= 5; ++n) {
        WorkItem w;
        w.id = QStringLiteral("x%1").arg(n);
        w.subject = QStringLiteral("Sujet %1").arg(n);
        w.senderAddress = QStringLiteral("client%1@example.com").arg(n);
        w.isReal = true;
        w.processing = ProcessingStatus::analysed();
        w.action = ExpectedAction::reply;
        items.append(w);
    }
    items[0].processing = ProcessingStatus::notAnalysed();
    items[1].senderAddress = QStringLiteral("no-reply@example.com");
    items[2].action = ExpectedAction::none;
    items[3].dossier.candidates = {QStringLiteral("A"), QStringLiteral("B")};
    return items; // the fifth: a real item with no drafting hook
}

// The text of the label of `widget` that holds `part`, read from a widget built afresh.
template <typename Widget> ShownText labelOf(std::function<Widget*()> build, QString part)
{
    // Builds the widget at each call, so that its texts are made in the language applied by then.
    // The label's text is returned by value and outlives the widget.
    return [build = std::move(build), part = std::move(part)] {
        const std::unique_ptr<Widget> widget(build());
        for (const QLabel* label : widget->template findChildren<QLabel*>()) {
            if (label->text().contains(part))
                return label->text();
        }
        return QStringLiteral("<no label with %1>").arg(part);
    };
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each test function and each data row, also after a failed one.
    // Without it a test that ended in English would leave that language to the next.
    void cleanup()
    {
        InterfaceLanguage::apply({QStringLiteral("fr")});
        PreferencesStore::setPreferredLocalizations(std::nullopt);
    }

    // Every French source string of the table has a finished English text with the same values.
    void englishTable_translatesEverySourceString()
    {
        const QString path = qEnvironmentVariable("CORVELLE_SOURCE_DIR") %
                             QStringLiteral("/resources/translations/corvelle_en.ts");
        const QList<Entry> entries = readTable(path);
        QVERIFY2(!entries.isEmpty(), qPrintable(path));
        QStringList faults;
        for (const Entry& entry : entries) {
            const QString where = entry.context % QStringLiteral(": ") % entry.source;
            // Any type attribute counts as a fault, whatever its value, since a finished
            // translation has none. The values are compared only when there is a text to compare.
            if (!entry.type.isEmpty() || entry.translation.trimmed().isEmpty())
                faults.append(QStringLiteral("not translated or unfinished: ") % where);
            else if (placeholders(entry.source) != placeholders(entry.translation))
                faults.append(QStringLiteral("values differ: ") % where);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The English table is in British spelling throughout: "Analyse", "analysed", never "Analyze".
    void englishTable_spellsTheBritishWay()
    {
        const QString path = qEnvironmentVariable("CORVELLE_SOURCE_DIR") %
                             QStringLiteral("/resources/translations/corvelle_en.ts");
        const QList<Entry> entries = readTable(path);
        QVERIFY2(!entries.isEmpty(), qPrintable(path));
        // Looks for whole words with yz before one of these endings, in capitals or not. In
        // "unanalyzed", "unanal" comes first, yz follows and ed closes the word, so it is
        // reported; "analysis" and "analysed" have no yz and pass.
        static const QRegularExpression american(QStringLiteral("\\b\\w*yz(e|ed|es|ing|er|ers)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        QStringList faults;
        for (const Entry& entry : entries) {
            if (american.match(entry.translation).hasMatch())
                faults.append(entry.context % QStringLiteral(": ") % entry.translation);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Texts a screen puts together from a count or an error read in the interface language: French as
    // given, English in English.
    void builtTexts_followTheLanguage_data()
    {
        QTest::addColumn<ShownText>("shown");
        QTest::addColumn<QString>("french");
        QTest::addColumn<QString>("english");
        QTest::addRow("consent sheet's messages, 3")
            << ShownText([] { return FlowPresentation::consentMessages(3); })
            << QStringLiteral("3 messages non analysés") << QStringLiteral("3 unanalysed messages");
        QTest::addRow("consent sheet's messages, 1")
            << ShownText([] { return FlowPresentation::consentMessages(1); })
            << QStringLiteral("1 message non analysé") << QStringLiteral("1 unanalysed message");
        // French uses the singular for zero as well as for one, and the English text expected here
        // does the same. The plural is seen in the row for 3.
        QTest::addRow("consent sheet's messages, 0")
            << ShownText([] { return FlowPresentation::consentMessages(0); })
            << QStringLiteral("0 message non analysé") << QStringLiteral("0 unanalysed message");
        // A cancelled creation of a new keyring says so; any other cancelled request is an unlock's.
        QTest::addRow("new keyring's creation cancelled")
            << ShownText([] { return KeychainError::keyringCreationCanceled().description(); })
            << QStringLiteral("Erreur du trousseau : la création du nouveau trousseau a été annulée. "
                              "Réessayez et choisissez son mot de passe quand il le demande.")
            << QStringLiteral("Keychain error: the creation of the new keyring was cancelled. Try again "
                              "and choose its password when it asks.");
        QTest::addRow("request cancelled")
            << ShownText([] { return KeychainError(KeychainError::userCanceled).description(); })
            << QStringLiteral("Erreur du trousseau : la demande a été annulée. Réessayez et déverrouillez "
                              "le trousseau quand il le demande.")
            << QStringLiteral("Keychain error: the request was cancelled. Try again and unlock the "
                              "keyring when it asks.");
    }
    void builtTexts_followTheLanguage()
    {
        QFETCH(ShownText, shown);
        QFETCH(QString, french);
        QFETCH(QString, english);
        InterfaceLanguage::apply({QStringLiteral("fr")});
        QCOMPARE(shown(), french);
        InterfaceLanguage::apply({QStringLiteral("en")});
        QCOMPARE(shown(), english);
    }

    // Texts chosen at run time (the vocabulary's labels, the reasons a message is left out of a
    // reply batch) are looked up through a variable: each must still have its entry in the English
    // table, or it would stay French in English.
    void textsLookedUpThroughAVariable_haveAnEntry()
    {
        InterfaceLanguage::apply({QStringLiteral("en")});
        QTranslator english;
        QVERIFY(english.load(InterfaceLanguage::englishTablePath()));
        LookupRecorder recorder;
        // Has to come after apply(): Qt asks the translator installed last before the others. The
        // other way round, the English table would answer for the texts it holds and the recorder
        // would not see them.
        QCoreApplication::installTranslator(&recorder);

        // The labels returned are not used: these calls are made for the lookups they cause.
        // allCases() brings a value added to its list into the test by itself.
        for (MailNature nature : MailNatures::allCases())
            MailNatures::label(nature);
        for (ExpectedAction action : ExpectedActions::allCases())
            ExpectedActions::label(action);
        for (Urgency urgency : Urgencies::allCases())
            Urgencies::label(urgency);
        for (WorkState state : WorkStates::allCases())
            WorkStates::label(state);
        for (WorkQueue queue : WorkQueues::allCases())
            WorkQueues::label(queue);
        for (PriorityLevel level : PriorityLevels::allCases())
            PriorityLevels::label(level);
        for (ReplyIntent intent : ReplyIntents::allCases())
            ReplyIntents::label(intent);
        for (CleanupKind kind : CleanupKinds::allCases())
            CleanupKinds::title(kind);
        using Kind = ReplyProposal::Status::Kind;
        // These values are listed by hand, so a new kind of status has to be added here to be
        // covered.
        for (Kind kind : {Kind::generating, Kind::toReview, Kind::validated, Kind::skipped, Kind::failed})
            FlowPresentation::statusLabel(kind);
        FlowModel flow(oneItemPerExclusion());
        flow.replies()->prepare(flow.items(), ReplyIntent::acknowledge);
        QCoreApplication::removeTranslator(&recorder);

        // Guards the loop below: with fewer exclusions some reason would not have been looked up,
        // and its missing entry would go unnoticed.
        QCOMPARE(flow.replies()->exclusions().size(), 5);
        QStringList faults;
        for (const Entry& entry : recorder.seen()) {
            if (english.translate(entry.context.toUtf8().constData(), entry.source.toUtf8().constData())
                    .isEmpty())
                faults.append(entry.context % QStringLiteral(": ") % entry.source);
        }
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QStringLiteral("no English entry for\n") % faults.join(QLatin1Char('\n'))));
        // Index 2 is the item whose action was set to none. This ties the order of the exclusions
        // to the order of the items, and shows that the reason itself is in English.
        QCOMPARE(flow.replies()->exclusions().at(2).reason,
                 english.translate("Corvelle::FlowReplies", "Aucune action demandée"));
    }

    // Texts given word for word with plain spaces around « », in "1 000" and before "$" are shown with
    // those spaces in French (never no-break ones), and the English table holds them under that key.
    void givenTexts_keepTheirPlainSpaces_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("french"); // the key with its values put in
        QTest::addColumn<ShownText>("shown");
        const auto add = [](const char* name, const char* context, const QString& key, const QString& french,
                            ShownText shown) {
            QTest::addRow("%s", name) << QString::fromLatin1(context) << key << french << std::move(shown);
        };
        const QString assistantNote = QStringLiteral(
            "La lecture se fait sur ce Mac. Rien ne part vers l'IA tant que vous ne cliquez pas "
            "sur « Analyser » ou « Rédiger ».");
        add("assistant's empty page", "Corvelle::AssistantEmpty", assistantNote, assistantNote,
            labelOf<AssistantEmpty>([] { return new AssistantEmpty({}); }, QStringLiteral("Rien ne part")));
        const QString privacy =
            QStringLiteral("« Analyser » ou « Rédiger » envoie l'objet, l'expéditeur et le "
                           "texte du message. Jamais les pièces jointes.");
        add("onboarding's privacy row", "Corvelle::PrivacyStep", privacy, privacy,
            labelOf<PrivacyStep>([] { return new PrivacyStep; }, QStringLiteral("Jamais les pièces")));
        const QString credit = QStringLiteral(
            "Achetez du crédit prépayé : 5 à 10 $ suffisent pour des centaines de messages. Désactivez la "
            "recharge automatique et fixez un plafond mensuel (par exemple 10 $) : vous ne paierez jamais "
            "plus.");
        add("AI step's credit instruction", "Corvelle::AIStepModel", credit, credit,
            &AIStepModel::creditInstruction);
        const QString cost = QStringLiteral(
            "L'IA est facturée par %1, à part de l'abonnement Brivane, sur le crédit que vous achetez. "
            "Classer "
            "1 000 messages coûte moins de 1 $ ; un brouillon, 1 à 4 centimes. Quand le crédit est épuisé, "
            "Brivane vous le dit : rien n'est perdu, il suffit de recharger. Brivane limite aussi l'analyse "
            "à "
            "%2 messages par jour (Paramètres › Général).");
        // The key keeps its markers because the table is searched with them, while the French text
        // has them replaced: %1 becomes OpenAI and %2 becomes 120, the same values as those given
        // to costNote().
        add("AI step's cost note", "Corvelle::AIStepModel", cost,
            QString(cost).arg(QStringLiteral("OpenAI"), u"120"_qs),
            [] { return AIStepModel::costNote(AIProviderKind::openAI, 120); });
        const QString billing = QStringLiteral(
            "L'IA est facturée par Anthropic ou OpenAI, à part de l'abonnement Brivane, sur un crédit "
            "prépayé. "
            "Conseil : 5 à 10 $ de crédit, recharge automatique désactivée, plafond mensuel de 10 $. Ordre "
            "de "
            "grandeur : moins de 1 $ pour 1 000 messages classés, 1 à 4 centimes par brouillon.");
        add("AI settings' billing note", "Corvelle::AISettingsPresentation", billing, billing,
            &AISettingsPresentation::billingNote);
    }
    void givenTexts_keepTheirPlainSpaces()
    {
        QFETCH(QString, context);
        QFETCH(QString, key);
        QFETCH(QString, french);
        QFETCH(ShownText, shown);
        InterfaceLanguage::apply({QStringLiteral("fr")});
        const QString text = shown();
        // Reports the no-break space U+00A0 as a fault of its own. The comparison that follows
        // pins down every other character, among them the narrow no-break space U+202F.
        QVERIFY2(!text.contains(QChar(0x00A0)), qPrintable(text));
        QCOMPARE(text, french);

        QTranslator table;
        QVERIFY(table.load(InterfaceLanguage::englishTablePath()));
        // One changed space makes another key, and so finds no translation: this lookup is what
        // checks the spacing on the English side.
        const QString english = table.translate(context.toUtf8().constData(), key.toUtf8().constData());
        QVERIFY2(!english.isEmpty(), "no English entry under the given text");
        InterfaceLanguage::apply({QStringLiteral("en")});
        QVERIFY2(shown() != french, "shown in French in English");
    }

    // Loads the compiled table from the path InterfaceLanguage gives, where the first two tests
    // read the .ts source. translate() does not fill in values, so %1 stays in both texts.
    void compiledTable_isEmbedded()
    {
        QTranslator table;
        QVERIFY(table.load(InterfaceLanguage::englishTablePath()));
        QCOMPARE(table.translate("WorkItem", "Aujourd'hui, %1"), QStringLiteral("Today, %1"));
    }

    // The first three rows are stored languages that are kept as they are, region included: en-GB
    // does not become en. The last one, de, has no localisation and gives French.
    void preferredLocalizations_followTheStoredLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("preferred");
        QTest::addRow("English") << QStringLiteral("en") << QStringList{QStringLiteral("en")};
        QTest::addRow("regional English") << QStringLiteral("en-GB") << QStringList{QStringLiteral("en-GB")};
        QTest::addRow("French") << QStringLiteral("fr") << QStringList{QStringLiteral("fr")};
        QTest::addRow("no localisation: the source language")
            << QStringLiteral("de") << QStringList{QStringLiteral("fr")};
    }
    void preferredLocalizations_followTheStoredLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, preferred);
        InMemoryDefaults defaults;
        // The store is new for each row, so only this key can decide the answer. The test writes
        // the key by name, and renaming it means changing it here as well.
        defaults.setValue(QStringLiteral("interface.language.v1"), stored);
        QCOMPARE(InterfaceLanguage::preferredLocalizations(defaults), preferred);
    }

    // The expected value is read from the system in the same run, since it differs from one
    // machine to another.
    void preferredLocalizations_withoutStoredLanguage_followTheSystem()
    {
        InMemoryDefaults defaults;
        QCOMPARE(InterfaceLanguage::preferredLocalizations(defaults),
                 PreferencesStore::systemLocalizations());
    }

    void apply_switchesTheDisplayLanguageAndTheTexts()
    {
        // The region is dropped for display: en-US gives en, whereas preferredLocalizations()
        // keeps the region of a stored language.
        InterfaceLanguage::apply({QStringLiteral("en-US")});
        QCOMPARE(PreferencesStore::displayLanguage(), QStringLiteral("en"));
        QCOMPARE(AppDelegate::alertMessage(), QStringLiteral("Messages are being moved to the Trash"));
        QCOMPARE(AppAppearances::label(AppAppearance::dark), QStringLiteral("Dark"));

        InterfaceLanguage::apply({QStringLiteral("fr")});
        QCOMPARE(PreferencesStore::displayLanguage(), QStringLiteral("fr"));
        QCOMPARE(AppDelegate::alertMessage(), QStringLiteral("Une mise à la corbeille est en cours"));
    }
};

// Not the guiless form, since labelOf() builds widgets and these need a GUI application object.
// The moc file is included because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTranslations)
#include "tst_Translations.moc"
