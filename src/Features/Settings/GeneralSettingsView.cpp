/*
 * Builds the general settings page section by section and keeps its controls in step with the
 * preferences. A user action goes to the model or the store, and the store's change signal then
 * calls the matching show function, which reads the value again and updates the control. Changes
 * made elsewhere arrive by the same path. The update switch follows a signal of the model instead,
 * because its flag is not a preference. Every widget must exist before the show functions run,
 * since they use the member pointers without testing them.
 */
#include "Features/Settings/GeneralSettingsView.h"

#include "Features/Settings/SettingsComponents.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SegmentedPicker.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/SwitchButton.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

// --- the page

namespace {

// The fixed policy keeps the button at its size hint, so a wide row does not stretch it. It has no
// parent until the caller places it in a row or a layout.
DS::DSButton* button(const QString& title, DS::DSButtonKind kind, bool small, const QString& name)
{
    DS::DSButtonStyle style;
    style.kind = kind;
    style.isSmall = small;
    auto* result = new DS::DSButton(title, style);
    result->setObjectName(name);
    result->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return result;
}

} // namespace

// The order of the build calls is the order of the sections on the page.
GeneralSettingsView::GeneralSettingsView(GeneralSettingsModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("generalSettings"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildAppearance(column);
    buildLanguage(column);
    buildAnalysis(column);
    buildUpdates(column);
    buildFavorites(column);
    // QT_TRANSLATE_NOOP only marks the title for extraction, so SettingsPage receives the source
    // text, not a translation.
    m_page = new SettingsPage(QString::fromUtf8(QT_TRANSLATE_NOOP("Localizable", "Général")), content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    // The signals report later changes only, so the four show calls are needed to display the
    // values already stored. They come last because they use widgets made by the build functions.
    connectPreferences();
    showAppearance();
    showLanguage();
    showLimit();
    showFavorites();
}

// The appearance picker.
void GeneralSettingsView::buildAppearance(QVBoxLayout* column)
{
    // The labels follow the order of allCases(), so a position in the picker is also a position in
    // that list. The handler below and showAppearance() both depend on this.
    QStringList appearanceLabels;
    for (AppAppearance appearance : AppAppearances::allCases())
        appearanceLabels.append(AppAppearances::label(appearance));
    m_appearance = new DS::SegmentedPicker(appearanceLabels);
    m_appearance->setObjectName(QStringLiteral("appearancePicker"));
    m_appearance->setAccessibleName(tr("Apparence"));
    connect(m_appearance, &DS::SegmentedPicker::activated, this, [this](int index) {
        m_model->preferences().setAppearance(AppAppearances::allCases().at(index));
    });
    column->addWidget(new SettingsRow(
        tr("Apparence"),
        tr("« Automatique » suit le réglage de macOS. Le choix est gardé d'un lancement à l'autre."),
        m_appearance));
}

// The interface language, and the relaunch row while it is not the one on screen.
void GeneralSettingsView::buildLanguage(QVBoxLayout* column)
{
    // Items are added in the order of languageChoices(), so the combo box index can go straight to
    // chooseLanguage() and come straight from languageIndex().
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("languagePicker"));
    m_language->setAccessibleName(tr("Langue"));
    m_language->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_language->setFont(DS::Font::body());
    for (const GeneralSettingsModel::LanguageChoice& choice : GeneralSettingsModel::languageChoices())
        m_language->addItem(choice.label);
    // `activated` is the user's choice only: showing the stored language never writes it back.
    connect(m_language, &QComboBox::activated, m_model, &GeneralSettingsModel::chooseLanguage);
    column->addWidget(new SettingsRow(
        tr("Langue de l'interface"),
        tr("La langue des brouillons suit celle du message reçu, quelle que soit la langue de l'interface."),
        m_language));
    auto* relaunch =
        button(tr("Relancer Brivane"), DS::DSButtonKind::secondary, false, QStringLiteral("relaunchButton"));
    connect(relaunch, &QAbstractButton::clicked, m_model, &GeneralSettingsModel::relaunch);
    // Whether this row is visible is decided in showLanguage(), which the constructor calls once
    // everything is built.
    m_relaunchRow = new SettingsRow(tr("Appliquée au prochain lancement."), relaunch);
    m_relaunchRow->setObjectName(QStringLiteral("relaunchRow"));
    column->addWidget(m_relaunchRow);
    // The failure text becomes the row's note. After a later relaunch that does not fail, the text
    // is empty and the note is cleared the same way.
    connect(m_model, &GeneralSettingsModel::relaunchErrorChanged, this,
            [this] { m_relaunchRow->setNote(m_model->relaunchError()); });
}

// The daily analysis limit with its stepper, and today's count.
void GeneralSettingsView::buildAnalysis(QVBoxLayout* column)
{
    column->addWidget(new SettingsGroupTitle(tr("Analyse par l'IA")));
    auto* stepper = new QWidget;
    auto* stepperLayout = new QHBoxLayout(stepper);
    stepperLayout->setContentsMargins(0, 0, 0, 0);
    stepperLayout->setSpacing(DS::Space::xs);
    // Created empty; showLimit() writes the number and enables or disables the two buttons.
    m_limit = DS::label(QString(), Token::text, DS::Font::body());
    m_limit->setObjectName(QStringLiteral("dailyLimitValue"));
    m_decrease =
        button(QStringLiteral("−"), DS::DSButtonKind::secondary, true, QStringLiteral("dailyLimitDecrease"));
    m_decrease->setAccessibleName(tr("Diminuer"));
    m_increase =
        button(QStringLiteral("+"), DS::DSButtonKind::secondary, true, QStringLiteral("dailyLimitIncrease"));
    m_increase->setAccessibleName(tr("Augmenter"));
    stepperLayout->addWidget(m_limit);
    stepperLayout->addSpacing(DS::Space::xs);
    stepperLayout->addWidget(m_decrease);
    stepperLayout->addWidget(m_increase);
    // The buttons do not change the label themselves: stepLimit() writes to the store, whose
    // signal brings the new value back through showLimit().
    connect(m_decrease, &QAbstractButton::clicked, m_model, [this] { m_model->stepLimit(-1); });
    connect(m_increase, &QAbstractButton::clicked, m_model, [this] { m_model->stepLimit(1); });
    column->addWidget(new SettingsRow(
        tr("Messages analysés au plus par jour"),
        tr("Au-delà de cette limite, l'analyse s'arrête jusqu'au lendemain et Brivane vous le dit. Rien "
           "n'est analysé sans votre accord, et un message déjà analysé ne l'est jamais deux fois."),
        stepper));
    // The count is read when the page is built, using the model's clock to decide which day is
    // today.
    auto* today =
        DS::label(QString::number(m_model->analysesToday()), Token::textSecondary, DS::Font::body());
    today->setObjectName(QStringLiteral("analysesToday"));
    column->addWidget(new SettingsRow(tr("Analysés aujourd'hui"), today));
}

// The automatic update check and the installed version with "Rechercher maintenant".
void GeneralSettingsView::buildUpdates(QVBoxLayout* column)
{
    column->addWidget(new SettingsGroupTitle(tr("Mises à jour")));
    m_switch = new DS::SwitchButton;
    m_switch->setObjectName(QStringLiteral("updateSwitch"));
    m_switch->setAccessibleName(tr("Rechercher automatiquement les mises à jour"));
    // Without an update controller the switch is disabled, in line with the model, which ignores
    // the request in that case.
    m_switch->setEnabled(m_model->hasUpdateController());
    m_switch->setChecked(m_model->automaticallyChecks());
    // `clicked` is the user's toggle only.
    connect(m_switch, &QAbstractButton::clicked, m_model, &GeneralSettingsModel::setAutomaticallyChecks);
    // Follows changes made through the setter as well as those announced by updaterChanged().
    // setChecked() does not emit `clicked`, so showing the flag cannot write it back.
    connect(m_model, &GeneralSettingsModel::automaticallyChecksChanged, m_switch,
            [this] { m_switch->setChecked(m_model->automaticallyChecks()); });
    column->addWidget(new SettingsRow(tr("Rechercher automatiquement les mises à jour"),
                                      tr("Brivane vérifie une fois par jour si une nouvelle version "
                                         "existe. Rien n'est installé sans votre accord."),
                                      m_switch));
    auto* checkNow = button(tr("Rechercher maintenant"), DS::DSButtonKind::secondary, false,
                            QStringLiteral("checkNowButton"));
    // Disabled on the same condition as the switch; the version beside it is still shown.
    checkNow->setEnabled(m_model->hasUpdateController());
    connect(checkNow, &QAbstractButton::clicked, m_model, &GeneralSettingsModel::checkForUpdates);
    auto* versionRow = new SettingsRow(tr("Version installée"), m_model->versionLabel(), checkNow);
    versionRow->setObjectName(QStringLiteral("versionRow"));
    column->addWidget(versionRow);
}

// The favourite folders, filled by showFavorites().
void GeneralSettingsView::buildFavorites(QVBoxLayout* column)
{
    column->addWidget(new SettingsGroupTitle(tr("Dossiers favoris"),
                                             tr("Proposés en tête de la fenêtre de lecture et dans le menu "
                                                "Source. Rien n'est lu sans votre demande.")));
    // The rows get a container of their own, so showFavorites() can empty its layout without
    // touching the section title or the rest of the column.
    m_favorites = new QWidget;
    m_favorites->setObjectName(QStringLiteral("favoriteFolders"));
    m_favoritesLayout = new QVBoxLayout(m_favorites);
    m_favoritesLayout->setContentsMargins(0, 0, 0, 0);
    m_favoritesLayout->setSpacing(0);
    column->addWidget(m_favorites);
}

// The page shows what the preferences hold, whoever changes them.
void GeneralSettingsView::connectPreferences()
{
    // The slots ignore what the signals carry and read the store again, so each one can also be
    // called directly, as the constructor does. With the view as receiver, the connections end
    // when it is destroyed.
    PreferencesStore* store = &m_model->preferences();
    connect(store, &PreferencesStore::appearanceChanged, this, &GeneralSettingsView::showAppearance);
    connect(store, &PreferencesStore::interfaceLanguageChanged, this, &GeneralSettingsView::showLanguage);
    connect(store, &PreferencesStore::analysisDailyLimitChanged, this, &GeneralSettingsView::showLimit);
    connect(store, &PreferencesStore::favoriteFoldersChanged, this, &GeneralSettingsView::showFavorites);
}

// Turns the stored appearance back into its position in allCases(), the reverse of the lookup made
// when the user picks a segment.
void GeneralSettingsView::showAppearance()
{
    m_appearance->choose(int(AppAppearances::allCases().indexOf(m_model->preferences().appearance())));
}

void GeneralSettingsView::showLanguage()
{
    // An unknown stored code gives -1, which leaves the combo box without a selection while the
    // stored code stays unchanged.
    m_language->setCurrentIndex(
        GeneralSettingsModel::languageIndex(m_model->preferences().interfaceLanguage()));
    // Checked again at each language change, so going back to the language on screen hides the
    // row.
    m_relaunchRow->setVisible(m_model->showsRelaunchRow());
}

void GeneralSettingsView::showLimit()
{
    const int limit = m_model->preferences().analysisDailyLimit();
    // Shown as stored, also outside the stepper's range.
    m_limit->setText(QString::number(limit));
    // Uses the same rule as the step itself, so a button is enabled exactly when a click would
    // change the value. At 50 only the increase works, at 2000 only the decrease; a stored 30
    // allows only the increase, which leads to 80.
    m_decrease->setEnabled(GeneralSettingsModel::stepped(limit, -1).has_value());
    m_increase->setEnabled(GeneralSettingsModel::stepped(limit, 1).has_value());
}

// Rebuilds the whole list at each change. It can run inside the click of one of its own buttons:
// the click calls removeFavorite(), and the store's signal leads back here.
void GeneralSettingsView::showFavorites()
{
    while (QLayoutItem* item = m_favoritesLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The clicked "Retirer" may be among them: it goes once its click is over.
            widget->hide();
            // Taking the item out of the layout does not remove the widget from its parent, so
            // without the hide() above, the old row would stay on screen until the event loop
            // deletes it.
            widget->deleteLater();
        }
        delete item;
    }
    const QList<FolderChoice>& favorites = m_model->preferences().favoriteFolders();
    // With no favourites, a single note takes the place of the rows. The next rebuild removes it
    // like any other widget in this layout.
    if (favorites.isEmpty()) {
        auto* note =
            new SettingsNote(tr("Aucun dossier favori. Ajoutez-en avec l'étoile de la fenêtre « Lire "
                                "un dossier de Mail »."));
        note->setObjectName(QStringLiteral("noFavoritesNote"));
        m_favoritesLayout->addWidget(note);
        return;
    }
    for (const FolderChoice& folder : favorites) {
        auto* remove =
            button(tr("Retirer"), DS::DSButtonKind::ghost, true, QStringLiteral("removeFavoriteButton"));
        remove->setAccessibleName(tr("Retirer %1 des favoris").arg(folder.mailbox));
        // The folder is captured by value: the loop's reference is gone by the time of the click,
        // and the stored list may have changed since. Each button thus removes the folder its row
        // shows, whatever its position.
        connect(remove, &QAbstractButton::clicked, m_model,
                [this, folder] { m_model->removeFavorite(folder); });
        // The account beside the folder name tells apart folders of the same name in different
        // accounts.
        auto* row = new SettingsRow(folder.mailbox, GeneralSettingsModel::favoriteNote(folder), remove);
        row->setObjectName(QStringLiteral("favoriteRow"));
        m_favoritesLayout->addWidget(row);
    }
}

} // namespace Corvelle
