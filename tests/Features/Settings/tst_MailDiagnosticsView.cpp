#include "Features/Settings/DiagnosticsFixture.h"
#include "Features/Settings/MailDiagnosticsView.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/TokenLabel.h"
#include "support/NamedChild.h"
#include "support/ViewRenders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>

using namespace Corvelle;

namespace {

// A pane with everything it depends on. Members are destroyed in reverse order, so the view goes
// first, then the model it points to, then the mail services the model uses. Reordering them would
// break that.
struct Pane
{
    Mail mail;
    MailDiagnosticsModel model{mail.mail, mail.cleanup}; // outlives the view
    std::unique_ptr<MailDiagnosticsView> view;

    Pane() : view(std::make_unique<MailDiagnosticsView>(&model)) { view->resize(620, 900); }
    // Returns whether the window really got on screen, which the caller must verify before it
    // relies on isVisible() or on positions.
    bool show()
    {
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }
    DS::DSButton* button(const char* name) const
    {
        return Testing::namedChild<DS::DSButton>(view.get(), QString::fromLatin1(name));
    }
    void click(const char* name)
    {
        DS::DSButton* b = button(name);
        // A missing or disabled button is reported by name instead of the click being lost. The
        // macro returns from this helper only, so the test itself goes on.
        QVERIFY2(b && b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QComboBox* picker() const { return Testing::namedChild<QComboBox>(view.get(), u"destinationPicker"_qs); }
    // Includes the first entry, « Choisir… », which stands for no destination.
    QStringList pickerItems() const
    {
        QStringList items;
        for (int i = 0; i < picker()->count(); ++i)
            items.append(picker()->itemText(i));
        return items;
    }
    // The texts of the labels named "value" inside one section. An empty list means that the
    // section shows no data.
    QStringList values(const char* section) const
    {
        QStringList result;
        const auto labels = Testing::namedChildren<DS::TokenLabel>(
            Testing::namedChild<QWidget>(view.get(), QString::fromLatin1(section)), u"value"_qs);
        for (const DS::TokenLabel* label : labels)
            result.append(label->text());
        return result;
    }
    QStringList journal() const
    {
        QStringList lines;
        QWidget* section = Testing::namedChild<QWidget>(view.get(), u"journalSection"_qs);
        // A hidden journal reads as empty, whatever rows it may hold.
        if (!section->isVisible())
            return lines;
        // The rows in their on-screen order, newest first.
        QList<QWidget*> rows;
        // The search goes through all descendants, so rows are recognised by the "journal" prefix
        // of their object name.
        for (QWidget* row : section->findChildren<QWidget*>())
            if (row->objectName().startsWith(QLatin1String("journal")) && row != section)
                rows.append(row);
        // findChildren() follows the object tree, not the screen, so the rows are sorted by
        // height. y() is relative to the parent, which makes it comparable only between rows of
        // the same parent.
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        for (QWidget* row : rows)
            lines.append(row->findChild<DS::TokenLabel*>()->text());
        return lines;
    }
};

} // namespace

class TestMailDiagnosticsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, so the views are built with the fonts already registered.
    void initTestCase() { DS::Font::registerFonts(); }

    void nothingRead_disablesMoveAndDraft()
    {
        Pane p;
        QVERIFY(p.show());
        QCOMPARE(p.pickerItems(), QStringList{QStringLiteral("Choisir…")});
        QVERIFY(!p.button("moveButton")->isEnabled());
        QVERIFY(!p.button("draftButton")->isEnabled());
        QVERIFY(p.journal().isEmpty());
        // The result label exists from the start but stays hidden until there is a report.
        QVERIFY(!Testing::namedChild<QWidget>(p.view.get(), u"benchmarkText"_qs)->isVisible());
        QCOMPARE(
            Testing::namedChild<QPlainTextEdit>(p.view.get(), u"replyEditor"_qs)->toPlainText(),
            QStringLiteral("Bonjour,\n\nCeci est un brouillon de test créé par Brivane.\n\nCordialement,"));
    }

    void buttons_runTheActionsAndTheJournalGrowsNewestFirst()
    {
        Pane p;
        QVERIFY(p.show());
        p.click("listAccountsButton");
        QCOMPARE(p.values("accountsSection").size(), 3);
        p.click("readButton");
        // Subject, sender, place and body, in the order in which the pane shows them.
        QCOMPARE(p.values("readingSection"),
                 (QStringList{QStringLiteral("Devis Acme"), QStringLiteral("Alice <alice@example.org>"),
                              QStringLiteral("Travail / INBOX"), QStringLiteral("15 caractères")}));
        QCOMPARE(p.pickerItems(),
                 (QStringList{QStringLiteral("Choisir…"), QStringLiteral("Archives"),
                              QStringLiteral("Archives/2024"), QStringLiteral("Clients/Acme")}));
        QVERIFY(p.button("draftButton")->isEnabled());
        QVERIFY(!p.button("moveButton")->isEnabled());
        p.picker()->setFocus();
        // Two presses go from « Choisir… » past Archives to Archives/2024. Using keys instead of
        // the model's setter proves that the picker passes its choice on.
        QTest::keyClick(p.picker(), Qt::Key_Down);
        QTest::keyClick(p.picker(), Qt::Key_Down);
        QCOMPARE(p.model.destination(), QStringLiteral("Archives/2024"));
        QVERIFY(p.button("moveButton")->isEnabled());
        p.click("moveButton");
        // Retried because journal() sorts by position, and new rows get theirs only once the
        // layout has run.
        QTRY_COMPARE(
            p.journal(),
            (QStringList{
                QStringLiteral("Déplacement : message retrouvé dans « Archives/2024 » après déplacement"),
                QStringLiteral("Lecture : message lu (15 caractères)"),
                QStringLiteral("Comptes : 3 comptes")}));
        // The move empties the pane as well: no reading, only the placeholder in the picker, and
        // both buttons disabled again.
        QVERIFY(p.values("readingSection").isEmpty());
        QCOMPARE(p.pickerItems(), QStringList{QStringLiteral("Choisir…")});
        QVERIFY(!p.button("moveButton")->isEnabled());
        QVERIFY(!p.button("draftButton")->isEnabled());
    }

    // The draft made from the pane has the editor's text and, with the toggle on, replies to all.
    void editorAndToggle_feedTheDraft()
    {
        Pane p;
        // The selected message also went to Bob: a reply to all copies him.
        MailStandIn::MailStore& store = p.mail.store.store();
        const qint64 id = store.addMessage(
            kWork, QStringLiteral("INBOX"),
            Fixture::received("From: Alice <alice@example.org>\r\nTo: Bob <bob@example.org>\r\n"
                              "Message-ID: <tous@example.org>\r\nSubject: Devis\r\n\r\nBonjour\r\n",
                              60));
        // Replaces the fixture's own selection, so the read below gets this message.
        store.setSelection({{id}, {}});
        QVERIFY(p.show());
        auto* editor = Testing::namedChild<QPlainTextEdit>(p.view.get(), u"replyEditor"_qs);
        // Text and toggle are set before the read, so the draft also shows that reading a message
        // resets neither.
        editor->setPlainText(QStringLiteral("Test"));
        QCOMPARE(p.model.replyText(), QStringLiteral("Test"));
        Testing::namedChild<QCheckBox>(p.view.get(), u"replyAllToggle"_qs)->setChecked(true);
        QVERIFY(p.model.replyAll());
        p.click("readButton");
        p.click("draftButton");
        const QString drafts = store.draftsFolder(kWork);
        QCOMPARE(store.messages(kWork, drafts).size(), 1);
        const QByteArray draft = store.rawMessage(kWork, drafts, store.messages(kWork, drafts).first());
        // Bob was a recipient of the original, not its sender, so he appears in Cc only if the
        // toggle reached the draft.
        QVERIFY(draft.contains("Cc: Bob <bob@example.org>"));
        QVERIFY(draft.contains("Test"));
    }

    void measureButton_showsTheRunAndKeepsThePaneAlive()
    {
        Pane p;
        // Without a delay the run could end before the busy state of the button is checked.
        p.mail.store.setProgramFaults(
            QJsonObject{{QStringLiteral("*"), QJsonObject{{QStringLiteral("delayMs"), 300}}}});
        QVERIFY(p.show());
        DS::DSButton* measure = p.button("measureButton");
        QCOMPARE(measure->text(), QStringLiteral("Mesurer (ancienne et nouvelle méthode)"));
        p.click("measureButton");
        QCOMPARE(measure->text(), QStringLiteral("Mesure en cours…"));
        QVERIFY(!measure->isEnabled());
        // The pane still answers clicks meanwhile.
        p.click("listAccountsButton");
        // The journal already has its line while the measurement is still running.
        QCOMPARE(p.journal().size(), 1);
        // The button is enabled again when the run ends, so it serves as the end signal here.
        QTRY_VERIFY_WITH_TIMEOUT(measure->isEnabled(), 30000);
        QCOMPARE(measure->text(), QStringLiteral("Mesurer (ancienne et nouvelle méthode)"));
        auto* result = Testing::namedChild<DS::TokenLabel>(p.view.get(), u"benchmarkText"_qs);
        QVERIFY(result->isVisible());
        // Three line breaks make the four lines of a complete report.
        QCOMPARE(result->text().count(QLatin1Char('\n')), 3);
    }

    void render_bothAppearances_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    // Saves three states for each appearance: untouched, used, and measured with Mail closed. The
    // checks only make sure that each state is reached; the pictures themselves are not compared
    // here.
    void render_bothAppearances()
    {
        QFETCH(DS::Appearance, appearance);
        // Set before the pane is built, so the widgets are created in the right appearance.
        ViewRenders::setAppearance(appearance);
        Pane p;
        QVERIFY(p.show());
        ViewRenders::save(p.view.get(), QStringLiteral("diagnostics"));
        p.click("listAccountsButton");
        p.click("readButton");
        p.model.setDestination(QStringLiteral("Archives"));
        p.model.measureFolders();
        QTRY_VERIFY_WITH_TIMEOUT(!p.model.isMeasuring(), 30000);
        // An unconfirmed move puts a failure in the journal and keeps the message, so the picture
        // shows a failed line next to a filled reading section.
        p.mail.setInProcessFaults(QJsonObject{{QStringLiteral("moveNeverArrives"), true}});
        p.click("moveButton");
        // More height than the 900 of the constructor, for the report and the journal that have
        // been added.
        p.view->resize(620, 1500);
        ViewRenders::save(p.view.get(), QStringLiteral("diagnostics-used"));
        // The next report is the short refusal, which replaces the four-line one.
        p.mail.store.closeMail();
        p.model.measureFolders();
        QTRY_VERIFY_WITH_TIMEOUT(!p.model.isMeasuring(), 30000);
        ViewRenders::save(p.view.get(), QStringLiteral("diagnostics-mail-closed"));
    }
};

// Widgets need a full QApplication, unlike the model tests, which run without a GUI.
QTEST_MAIN(TestMailDiagnosticsView)
#include "tst_MailDiagnosticsView.moc"
