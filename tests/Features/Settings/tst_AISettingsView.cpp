#include "../../Core/Persistence/RecordingDefaults.h"
#include "Core/AI/AIError.h"
#include "Core/AI/VendorConstants.h"
#include "Core/Persistence/InterfaceLanguage.h"
#include "Features/Settings/AISettingsView.h"
#include "Features/Settings/ProviderSection.h"
#include "Features/Settings/SettingsComponents.h"
#include "Features/Settings/SettingsParts.h"
#include "Features/Shared/ConfirmationSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/LinkButton.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/TokenLabel.h"
#include "ProviderFixture.h"
#include "support/HangBound.h"
#include "support/NamedChild.h"
#include "support/ShownLook.h"
#include "support/ViewRenders.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace Corvelle;
using namespace SettingsParts;
using Task = AISettingsStore::Task;
using DS::Palette::Token;

Q_DECLARE_METATYPE(Corvelle::DS::Appearance)

namespace {

const QString openAIAccount = QStringLiteral("apikey.openai");
const QString anthropicAccount = QStringLiteral("apikey.anthropic");

// The page over a vendor on the loopback server, its settings recorded.
struct Page
{
    SettingsTesting::Vendor vendor;
    RecordingDefaults defaults;
    std::unique_ptr<AISettingsStore> settings;
    std::unique_ptr<QWidget> window;
    QPointer<AISettingsView> view;

    explicit Page(const QList<std::pair<QString, QVariant>>& seeded = {})
    {
        for (const auto& [key, value] : seeded)
            defaults.seed(key, value);
        settings = std::make_unique<AISettingsStore>(defaults);
    }

    bool show(QSize size = QSize(670, 592))
    {
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view = new AISettingsView(*settings, ProviderSectionModel::makeAll(vendor.ai, settings.get()));
        layout->addWidget(view);
        window->resize(size);
        window->show();
        // The sections ask the key store what it holds as they appear; their controls wait for it.
        return QTest::qWaitForWindowExposed(window.get()) &&
               QTest::qWaitFor(
                   [this] {
                       return !model(AIProviderKind::openAI)->showsActivity() &&
                              !model(AIProviderKind::anthropic)->showsActivity();
                   },
                   Testing::hangBoundMs);
    }

    ProviderSection* section(AIProviderKind kind = AIProviderKind::openAI) const
    {
        return Testing::namedChild<ProviderSection>(view,
                                                    u"providerSection."_qs + AIProviderKinds::rawValue(kind));
    }
    ProviderSectionModel* model(AIProviderKind kind = AIProviderKind::openAI) const
    {
        return section(kind)->model();
    }
    // The deletion confirmation open now over the page.
    QDialog* deleteDialog() const
    {
        return Testing::namedChild<QDialog>(window.get(), u"deleteKeyDialog"_qs);
    }
    QComboBox* taskPicker(Task task) const
    {
        return Testing::namedChild<QComboBox>(view, u"taskPicker."_qs + AISettingsStore::taskId(task));
    }
    SettingsRow* taskRow(Task task) const
    {
        return Testing::namedChild<SettingsRow>(view, u"taskRow."_qs + AISettingsStore::taskId(task));
    }
    DS::DSButton* applyButton(AIProviderKind kind) const
    {
        return Testing::namedChild<DS::DSButton>(view,
                                                 u"applyRecommended."_qs + AIProviderKinds::rawValue(kind));
    }
    QStringList items(QComboBox* picker) const
    {
        QStringList result;
        for (int i = 0; i < picker->count(); ++i)
            result << picker->itemText(i);
        return result;
    }
    // Chooses an entry as a person does: the picker's current entry, then its activation.
    static void choose(QComboBox* picker, const QString& title)
    {
        const int index = picker->findText(title);
        QVERIFY2(index >= 0, qPrintable(title));
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }
};

QStringList texts(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* text : list)
        result << QString::fromUtf8(text);
    return result;
}

QStringList rowTitles(QWidget* root)
{
    QStringList titles;
    for (auto* row : root->findChildren<SettingsRow*>())
        titles << rowTitle(row);
    return titles;
}

} // namespace

class TestAISettingsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DS::Font::registerFonts();
        ViewRenders::setAppearance(DS::Appearance::light);
    }

    void page_showsEveryRowAndText()
    {
        Page p;
        QVERIFY(p.show());
        QCOMPARE(pageTitle(Testing::namedChild<SettingsPage>(p.view, u"settingsPage"_qs)),
                 QStringLiteral("IA"));
        QCOMPARE(
            rowTitles(p.view),
            (QStringList{QStringLiteral("Fournisseur IA par défaut"), QStringLiteral("Classement"),
                         QStringLiteral("Rédaction"),
                         QStringLiteral("Utiliser OpenAI : gpt-5.6-luna pour classer, gpt-5.5 pour rédiger"),
                         QStringLiteral("Utiliser Anthropic : claude-haiku-5-5 pour classer, "
                                        "claude-sonnet-5-5 pour rédiger"),
                         QStringLiteral("Clé API OpenAI"), QStringLiteral("Modèle"), QStringLiteral("État"),
                         QStringLiteral("Facturation et crédit"), QStringLiteral("Clé API Anthropic"),
                         QStringLiteral("Modèle"), QStringLiteral("État"),
                         QStringLiteral("Facturation et crédit")}));
        QStringList groups;
        for (auto* group : p.view->findChildren<SettingsGroupTitle*>())
            groups << groupTitle(group) + QLatin1Char('|') + groupNote(group);
        QCOMPARE(groups,
                 (QStringList{QStringLiteral("Réglage recommandé|Un modèle économique pour classer, un "
                                             "modèle plus soigné pour rédiger les brouillons."),
                              QStringLiteral("OpenAI|"), QStringLiteral("Anthropic|")}));
        const auto notes = p.view->findChildren<SettingsNote*>();
        QCOMPARE(notes.size(), 2);
        QVERIFY(
            noteText(notes.at(0)).startsWith(QStringLiteral("Les clés sont enregistrées dans le trousseau")));
        QVERIFY(noteText(notes.at(1)).endsWith(QStringLiteral("1 à 4 centimes par brouillon.")));

        QCOMPARE(p.items(Testing::namedChild<QComboBox>(p.view, u"defaultProviderPicker"_qs)),
                 texts({"OpenAI", "Anthropic"}));
        QCOMPARE(Testing::namedChild<QComboBox>(p.view, u"defaultProviderPicker"_qs)->currentText(),
                 QStringLiteral("Anthropic"));
        for (Task task : AISettingsStore::allTasks()) {
            QCOMPARE(p.items(p.taskPicker(task)), texts({"Par défaut", "OpenAI", "Anthropic"}));
            QCOMPARE(p.taskPicker(task)->currentText(), QStringLiteral("Par défaut"));
        }
        QCOMPARE(rowNote(p.taskRow(Task::classification)),
                 QStringLiteral("Modèle utilisé : claude-haiku-5-5"));
        QCOMPARE(rowNote(p.taskRow(Task::writing)), QStringLiteral("Modèle utilisé : claude-sonnet-5-5"));

        // A section without a key: only the field and the link are usable.
        ProviderSection* s = p.section();
        QCOMPARE(keyField(s)->placeholderText(), QStringLiteral("Collez votre clé"));
        QCOMPARE(keyField(s)->echoMode(), QLineEdit::Password);
        QCOMPARE(keyField(s)->width(), 220);
        QCOMPARE(keyField(s)->accessibleName(), QStringLiteral("Clé API OpenAI"));
        QVERIFY(!Testing::namedChild<DS::DSButton>(s, u"saveKeyButton"_qs)->isEnabled());
        QCOMPARE(p.items(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)),
                 QStringList{QStringLiteral("Recommandé")});
        QVERIFY(!Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)->isEnabled());
        QTRY_COMPARE(statusLabel(s)->text(), QStringLiteral("Aucune clé"));
        QCOMPARE(Testing::shownColour(statusLabel(s)), DS::Palette::color(Token::textSecondary));
        QVERIFY(!statusSymbol(s)->isVisible());
        QVERIFY(billingLink(s)->isEnabled());
        QCOMPARE(billingLink(s)->text(), QStringLiteral("Ouvrir"));
        QVERIFY(!Testing::namedChild<DS::DSButton>(s, u"testButton"_qs)->isEnabled());
        QVERIFY(!Testing::namedChild<DS::DSButton>(s, u"deleteButton"_qs)->isEnabled());
        for (AIProviderKind kind : AIProviderKinds::allCases())
            QVERIFY(!p.applyButton(kind)->isEnabled());
    }

    void pickers_writeOnlyTheUsersChoices()
    {
        Page p({{QStringLiteral("ai.defaultProvider"), QStringLiteral("mistral")},
                {QStringLiteral("ai.provider.writing"), QStringLiteral("bogus")},
                {QStringLiteral("ai.model.openai"), QStringLiteral("gpt-4o")}});
        p.vendor.secrets->save(QStringLiteral("sk-test"), openAIAccount);
        p.vendor.answerListing();
        p.vendor.server.setRoute("/v1/models/gpt-4o", {200, {}, R"({"id":"gpt-4o","object":"model"})"});
        QVERIFY(p.show());
        ProviderSection* s = p.section();
        QTRY_COMPARE_WITH_TIMEOUT(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)->count(), 4,
                                  Testing::hangBoundMs);
        // Shown as the store reads them, written nowhere.
        QCOMPARE(p.items(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)),
                 texts({"Recommandé", "gpt-4o", "gpt-5.5", "gpt-5.6-luna"}));
        QCOMPARE(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)->currentText(),
                 QStringLiteral("gpt-4o"));
        QCOMPARE(Testing::namedChild<QComboBox>(p.view, u"defaultProviderPicker"_qs)->currentText(),
                 QStringLiteral("Anthropic"));
        QCOMPARE(p.taskPicker(Task::writing)->currentText(), QStringLiteral("Par défaut"));
        // A test refills the list and the store changes elsewhere: still nothing written back.
        Testing::namedChild<DS::DSButton>(s, u"testButton"_qs)->click();
        QTRY_COMPARE_WITH_TIMEOUT(s->model()->status().kind, ProviderStatus::Kind::connected,
                                  Testing::hangBoundMs);
        p.settings->setModel(QStringLiteral("claude-x"), AIProviderKind::anthropic);
        QCOMPARE(p.defaults.takeWrites(), QStringList{QStringLiteral("set ai.model.anthropic")});
        QCOMPARE(p.defaults.value(QStringLiteral("ai.defaultProvider")).toString(),
                 QStringLiteral("mistral"));
        QCOMPARE(p.defaults.value(QStringLiteral("ai.provider.writing")).toString(), QStringLiteral("bogus"));

        Page::choose(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs), QStringLiteral("Recommandé"));
        QCOMPARE(p.defaults.takeWrites(), QStringList{QStringLiteral("remove ai.model.openai")});
        // The unlisted choice leaves the list with it.
        QCOMPARE(p.items(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)),
                 texts({"Recommandé", "gpt-5.5", "gpt-5.6-luna"}));
        Page::choose(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs), QStringLiteral("gpt-5.6-luna"));
        QCOMPARE(p.defaults.takeWrites(), QStringList{QStringLiteral("set ai.model.openai")});
        QCOMPARE(p.settings->selectedModels().value(AIProviderKind::openAI), QStringLiteral("gpt-5.6-luna"));
    }

    void taskPickers_setAndClearTheTasksVendor()
    {
        Page p;
        QVERIFY(p.show());
        QComboBox* writing = p.taskPicker(Task::writing);
        Page::choose(writing, QStringLiteral("OpenAI"));
        QCOMPARE(p.settings->taskProviders().value(Task::writing), AIProviderKind::openAI);
        QCOMPARE(rowNote(p.taskRow(Task::writing)), QStringLiteral("Modèle utilisé : gpt-5.5"));
        QCOMPARE(rowNote(p.taskRow(Task::classification)),
                 QStringLiteral("Modèle utilisé : claude-haiku-5-5"));
        // Chosen without any key stored, and kept.
        QCOMPARE(writing->currentText(), QStringLiteral("OpenAI"));

        Page::choose(Testing::namedChild<QComboBox>(p.view, u"defaultProviderPicker"_qs),
                     QStringLiteral("OpenAI"));
        QCOMPARE(p.settings->defaultProvider(), AIProviderKind::openAI);
        QCOMPARE(rowNote(p.taskRow(Task::classification)), QStringLiteral("Modèle utilisé : gpt-5.6-luna"));

        Page::choose(Testing::namedChild<QComboBox>(p.view, u"defaultProviderPicker"_qs),
                     QStringLiteral("Anthropic"));
        Page::choose(writing, QStringLiteral("Par défaut"));
        QVERIFY(!p.settings->taskProviders().contains(Task::writing));
        QCOMPARE(rowNote(p.taskRow(Task::writing)), QStringLiteral("Modèle utilisé : claude-sonnet-5-5"));
        QVERIFY(!p.defaults.contains(QStringLiteral("ai.provider.writing")));

        // A model chosen in a section shows at once in the notes of the tasks on that vendor.
        p.settings->setModel(QStringLiteral("claude-opus-5"), AIProviderKind::anthropic);
        QCOMPARE(rowNote(p.taskRow(Task::writing)), QStringLiteral("Modèle utilisé : claude-opus-5"));
    }

    void apply_isOfferedWithAKeyAndAppliesThePair()
    {
        Page p;
        p.vendor.answerListing();
        QVERIFY(p.show());
        ProviderSection* openAI = p.section();
        QTest::keyClicks(keyField(openAI), QStringLiteral("   "));
        QVERIFY(!Testing::namedChild<DS::DSButton>(openAI, u"saveKeyButton"_qs)->isEnabled());
        QTest::keyClicks(keyField(openAI), QStringLiteral("sk-new "));
        QVERIFY(Testing::namedChild<DS::DSButton>(openAI, u"saveKeyButton"_qs)->isEnabled());
        Testing::namedChild<DS::DSButton>(openAI, u"saveKeyButton"_qs)->click();
        QTRY_VERIFY(p.applyButton(AIProviderKind::openAI)->isEnabled());
        QVERIFY(!p.applyButton(AIProviderKind::anthropic)->isEnabled());

        // A key stored meanwhile counts the next time the page comes on screen.
        p.vendor.secrets->save(QStringLiteral("sk-ant"), anthropicAccount);
        p.window->hide();
        p.window->show();
        QTRY_VERIFY(p.applyButton(AIProviderKind::anthropic)->isEnabled());

        Page::choose(p.taskPicker(Task::writing), QStringLiteral("OpenAI"));
        p.applyButton(AIProviderKind::anthropic)->click();
        QCOMPARE(p.settings->defaultProvider(), AIProviderKind::anthropic);
        QCOMPARE(Testing::namedChild<QComboBox>(p.view, u"defaultProviderPicker"_qs)->currentText(),
                 QStringLiteral("Anthropic"));
        for (Task task : AISettingsStore::allTasks())
            QCOMPARE(p.taskPicker(task)->currentText(), QStringLiteral("Par défaut"));
        QCOMPARE(rowNote(p.taskRow(Task::classification)),
                 QStringLiteral("Modèle utilisé : claude-haiku-5-5"));
        QCOMPARE(rowNote(p.taskRow(Task::writing)), QStringLiteral("Modèle utilisé : claude-sonnet-5-5"));
        QCOMPARE(Testing::namedChild<QComboBox>(p.section(AIProviderKind::anthropic), u"modelPicker"_qs)
                     ->currentText(),
                 QStringLiteral("claude-sonnet-5-5"));
    }

    void section_savesTestsAndDeletesThroughItsControls()
    {
        Page p;
        p.vendor.answerListing(100);
        QVERIFY(p.show());
        ProviderSection* s = p.section();
        QTest::keyClicks(keyField(s), QStringLiteral("sk-typed"));
        Testing::namedChild<DS::DSButton>(s, u"saveKeyButton"_qs)->click();
        QTRY_COMPARE(keyField(s)->text(), QString());
        QCOMPARE(p.vendor.secrets->read(openAIAccount), std::optional<QString>(QStringLiteral("sk-typed")));
        QCOMPARE(keyField(s)->text(), QString());
        QCOMPARE(keyField(s)->placeholderText(), QStringLiteral("•••••••• (enregistrée)"));
        QVERIFY(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)->isEnabled());
        QCOMPARE(statusLabel(s)->text(), QStringLiteral("Clé enregistrée, non testée"));
        QVERIFY(Testing::namedChild<DS::DSButton>(s, u"testButton"_qs)->isEnabled() &&
                Testing::namedChild<DS::DSButton>(s, u"deleteButton"_qs)->isEnabled());
        QVERIFY(p.vendor.server.received.isEmpty());

        Testing::namedChild<DS::DSButton>(s, u"testButton"_qs)->click();
        QVERIFY(activityIndicator(s)->isVisible());
        QVERIFY(!statusLabel(s)->isVisible());
        QVERIFY(!Testing::namedChild<DS::DSButton>(s, u"testButton"_qs)->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(statusLabel(s)->text(),
                                  QStringLiteral("Connecté · 2 modèles · choisissez-en un"),
                                  Testing::hangBoundMs);
        QVERIFY(!activityIndicator(s)->isVisible());
        QVERIFY(statusSymbol(s)->isVisible());
        QVERIFY(Testing::showsSymbol(statusSymbol(s), QStringLiteral("checkmark.circle.fill"), Token::ready));
        QCOMPARE(Testing::shownColour(statusLabel(s)), DS::Palette::color(Token::ready));
        QCOMPARE(p.items(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)),
                 texts({"Recommandé", "gpt-5.5", "gpt-5.6-luna"}));

        // A refused key: the vendor's message, the warning symbol, the critical colour.
        p.vendor.server.setRoute("/v1/models", {401, {}, SettingsTesting::openAIKeyRefused});
        Testing::namedChild<DS::DSButton>(s, u"testButton"_qs)->click();
        QTRY_COMPARE_WITH_TIMEOUT(statusLabel(s)->text(), AIError::invalidKey().description(),
                                  Testing::hangBoundMs);
        QVERIFY(Testing::showsSymbol(statusSymbol(s), QStringLiteral("exclamationmark.triangle.fill"),
                                     Token::critical));
        QCOMPARE(Testing::shownColour(statusLabel(s)), DS::Palette::color(Token::critical));
        QCOMPARE(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)->count(), 3);

        // Deletion asks first; cancelling keeps the key.
        p.settings->setModel(QStringLiteral("gpt-5.5"), AIProviderKind::openAI);
        Testing::namedChild<DS::DSButton>(s, u"deleteButton"_qs)->click();
        QPointer<QDialog> dialog = p.deleteDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(dialog, u"deleteTitle"_qs)->text(),
                 QStringLiteral("Supprimer la clé OpenAI ?"));
        QCOMPARE(Testing::namedChild<DS::TokenLabel>(dialog, u"deleteMessage"_qs)->text(),
                 QStringLiteral("La clé sera retirée du trousseau. Elle ne pourra pas être récupérée ici."));
        // The application's confirmation, drawn in the window, its action marked destructive.
        auto* confirmation = qobject_cast<DS::ConfirmationSheet*>(dialog.data());
        QVERIFY(confirmation && DS::SheetHost::of(confirmation));
        DS::DSButtonStyle destructive{DS::DSButtonKind::primary};
        destructive.isDestructive = true;
        QVERIFY(Testing::drawsAsButton(confirmation->confirmButton(), destructive));
        QVERIFY(s->model()->confirmDelete());
        Testing::namedChild<DS::DSButton>(dialog, u"cancelDeleteButton"_qs)->click();
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!s->model()->confirmDelete());
        QVERIFY(p.vendor.secrets->read(openAIAccount));

        // Escape dismisses it too.
        Testing::namedChild<DS::DSButton>(s, u"deleteButton"_qs)->click();
        dialog = p.deleteDialog();
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(dialog.isNull());
        QVERIFY(!s->model()->confirmDelete());
        QVERIFY(p.vendor.secrets->read(openAIAccount));

        Testing::namedChild<DS::DSButton>(s, u"deleteButton"_qs)->click();
        dialog = p.deleteDialog();
        Testing::namedChild<DS::DSButton>(dialog, u"confirmDeleteButton"_qs)->click();
        QTRY_VERIFY(dialog.isNull());
        QTRY_COMPARE(statusLabel(s)->text(), QStringLiteral("Aucune clé"));
        QCOMPARE(p.vendor.secrets->read(openAIAccount), std::nullopt);
        QCOMPARE(keyField(s)->placeholderText(), QStringLiteral("Collez votre clé"));
        QVERIFY(!Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)->isEnabled());
        QVERIFY(!Testing::namedChild<DS::DSButton>(s, u"testButton"_qs)->isEnabled());
        QVERIFY(!Testing::namedChild<DS::DSButton>(s, u"deleteButton"_qs)->isEnabled());
        QVERIFY(!p.applyButton(AIProviderKind::openAI)->isEnabled());
        QCOMPARE(p.settings->selectedModels().value(AIProviderKind::openAI), QStringLiteral("gpt-5.5"));
        QCOMPARE(Testing::namedChild<QComboBox>(s, u"modelPicker"_qs)->currentText(),
                 QStringLiteral("gpt-5.5"));
    }

    void billingLink_opensTheVendorsBillingPage()
    {
        // The address each link hands to its opener (the desktop's in the application).
        QList<QUrl> opened;
        Page p;
        QVERIFY(p.show());
        for (const AIProviderKind kind : {AIProviderKind::anthropic, AIProviderKind::openAI}) {
            billingLink(p.section(kind))->setOpener([&opened](const QUrl& url) {
                opened.append(url);
                return true;
            });
            billingLink(p.section(kind))->click();
        }
        QCOMPARE(opened, (QList<QUrl>{AIConsole::billing(AIProviderKind::anthropic),
                                      AIConsole::billing(AIProviderKind::openAI)}));
    }

    // "Ouvrir" whose address nothing opens (no browser): the notice shows at once, inside the page at
    // the settings panel's size, although the link sits near the page's trailing edge.
    void billingLink_noticeShowsAtOnceInsideThePage_data()
    {
        QTest::addColumn<DS::Appearance>("appearance");
        QTest::addRow("light") << DS::Appearance::light;
        QTest::addRow("dark") << DS::Appearance::dark;
    }
    void billingLink_noticeShowsAtOnceInsideThePage()
    {
        QFETCH(DS::Appearance, appearance);
        ViewRenders::setAppearance(appearance);
        const auto restore = qScopeGuard([] { ViewRenders::setAppearance(DS::Appearance::light); });
        Page p;
        QVERIFY(p.show());
        DS::LinkButton* link = billingLink(p.section(AIProviderKind::openAI));
        link->setOpener([](const QUrl&) { return false; });
        Testing::namedChild<SettingsPage>(p.view, u"settingsPage"_qs)->ensureWidgetVisible(link);
        QCoreApplication::processEvents();
        QTest::mouseClick(link, Qt::LeftButton);
        auto* notice = Testing::namedChild<QWidget>(link, u"linkFailureNotice"_qs);
        QVERIFY(notice);
        QVERIFY(notice->isVisible());
        const QRect page(p.window->mapToGlobal(QPoint(0, 0)), p.window->size());
        const int margin = DS::LinkButton::noticeMargin;
        QVERIFY2(page.adjusted(margin, margin, -margin, -margin).contains(notice->geometry()),
                 qPrintable(QStringLiteral("notice right %1, page right %2")
                                .arg(notice->geometry().right())
                                .arg(page.right())));
        QImage picture = p.window->grab().toImage();
        {
            QPainter painter(&picture);
            painter.drawImage(notice->geometry().topLeft() - page.topLeft(), notice->grab().toImage());
        }
        QVERIFY(picture.save(ViewRenders::folder() + QStringLiteral("/ai-settings-link-notice-") +
                             ViewRenders::appearanceName(appearance) + QStringLiteral(".png")));
    }

    // The page goes (the panel switched panes) while a test waits for the vendor: nothing crashes and
    // the test ends in the section's model, which then goes too.
    void page_destroyedDuringATest()
    {
        Page p;
        p.vendor.secrets->save(QStringLiteral("sk-test"), openAIAccount);
        p.vendor.answerListing(300);
        QVERIFY(p.show());
        Testing::namedChild<DS::DSButton>(p.section(), u"testButton"_qs)->click();
        QPointer<ProviderSectionModel> model = p.model();
        QCOMPARE(model->status(), ProviderStatus::testing());
        QSignalSpy finished(model.data(), &ProviderSectionModel::testFinished);
        delete p.view.data();
        QVERIFY(model);
        QVERIFY(finished.wait(Testing::hangBoundMs));
        QCOMPARE(model->status(),
                 ProviderStatus::connected(QStringLiteral("Connecté · 2 modèles · choisissez-en un")));
        QTRY_VERIFY_WITH_TIMEOUT(model.isNull(), Testing::hangBoundMs);
        // The test's check and listing; the listing on appearance goes with the page when it was not
        // sent yet (a loaded machine), so it may or may not have reached the vendor.
        const int listings = p.vendor.requestsTo("/v1/models");
        QVERIFY2(listings == 2 || listings == 3, qPrintable(QString::number(listings)));
    }

    void renders_bothAppearancesAndLanguages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<DS::Appearance>("appearance");
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
            QTest::addRow("%s light", qPrintable(language)) << language << DS::Appearance::light;
            QTest::addRow("%s dark", qPrintable(language)) << language << DS::Appearance::dark;
        }
    }
    void renders_bothAppearancesAndLanguages()
    {
        QFETCH(QString, language);
        QFETCH(DS::Appearance, appearance);
        InterfaceLanguage::apply({language});
        ViewRenders::setAppearance(appearance);
        Page p({{QStringLiteral("ai.taskModel.writing"), QStringLiteral("gpt-5.5")}});
        p.vendor.secrets->save(QStringLiteral("sk-test"), openAIAccount);
        p.vendor.answerListing();
        p.vendor.server.setRoute("/v1/models/gpt-5.5", {401, {}, SettingsTesting::openAIKeyRefused});
        // Tall enough to show the whole page in one picture.
        QVERIFY(p.show(QSize(670, 1320)));
        QVERIFY(
            !Testing::namedChild<SettingsPage>(p.view, u"settingsPage"_qs)->verticalScrollBar()->isVisible());
        QTRY_VERIFY(Testing::namedChild<DS::DSButton>(p.section(), u"testButton"_qs)->isEnabled());
        Testing::namedChild<DS::DSButton>(p.section(), u"testButton"_qs)->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.model()->status().kind, ProviderStatus::Kind::connected,
                                  Testing::hangBoundMs);
        const QImage connected =
            ViewRenders::save(p.window.get(), QStringLiteral("ai-settings-connected-") + language);
        QVERIFY(!connected.isNull());

        p.settings->setModel(QStringLiteral("gpt-5.5"), AIProviderKind::openAI);
        Testing::namedChild<DS::DSButton>(p.section(), u"testButton"_qs)->click();
        QTRY_COMPARE_WITH_TIMEOUT(p.model()->status().kind, ProviderStatus::Kind::failed,
                                  Testing::hangBoundMs);
        Testing::namedChild<DS::DSButton>(p.section(), u"deleteButton"_qs)->click();
        QVERIFY(p.deleteDialog());
        QVERIFY(QTest::qWaitForWindowExposed(p.deleteDialog()));
        ViewRenders::save(p.window.get(), QStringLiteral("ai-settings-refused-") + language);
        ViewRenders::save(p.deleteDialog(), QStringLiteral("ai-settings-delete-") + language);
        p.deleteDialog()->reject();
        InterfaceLanguage::apply({QStringLiteral("fr")});
        ViewRenders::setAppearance(DS::Appearance::light);
    }
};

QTEST_MAIN(TestAISettingsView)
#include "tst_AISettingsView.moc"
