/*
 * Shows one AI provider's settings as a group of rows: key entry, model choice, connection status,
 * and the billing, test and delete controls. The constructor builds the widgets, connects them to
 * the model in both directions and then refreshes everything once. User input goes to the model,
 * and its signals lead to refresh methods that read the model's current state. Deleting the key
 * takes an extra step, a confirmation sheet tied to a flag in the model.
 */
#include "Features/Settings/ProviderSection.h"

#include "Core/AI/VendorConstants.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Features/Settings/SettingsComponents.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/ConfirmationSheet.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/LinkButton.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TextField.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace Corvelle {

namespace {

using DS::Palette::Token;

DS::DSButton* button(const QString& title, DS::DSButtonKind kind, const QString& name)
{
    auto* result = new DS::DSButton(title, DS::DSButtonStyle{kind, true});
    result->setObjectName(name);
    return result;
}

// Controls side by side at their natural sizes, as one row control.
QWidget* strip(std::initializer_list<QWidget*> controls, int spacing = DS::Space::m)
{
    auto* result = new QWidget;
    auto* layout = new QHBoxLayout(result);
    // No margins of its own, so the controls line up with the edges of the row that holds them.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* control : controls)
        layout->addWidget(control, 0, Qt::AlignVCenter);
    return result;
}

} // namespace

ProviderSection::ProviderSection(ProviderSectionModel::Handle handed, QWidget* parent)
    : QWidget(parent), m_model(std::move(handed))
{
    // Read through m_model because `handed` has already been moved from.
    const AIProviderKind kind = m_model->kind();
    // The kind is part of the name, so the sections of different providers can be told apart.
    setObjectName(QStringLiteral("providerSection.") + AIProviderKinds::rawValue(kind));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The vendor's name is a name, never looked up.
    layout->addWidget(new SettingsGroupTitle(AIProviderKinds::displayName(kind)));

    const QString keyTitle = ProviderSectionModel::keyRowTitle(kind);
    m_keyField = new DS::TextField;
    m_keyField->setObjectName(QStringLiteral("keyField"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setFixedWidth(220);
    // The visible title belongs to the row, not to the field, so assistive tools get the same text
    // here.
    m_keyField->setAccessibleName(keyTitle);
    m_save = button(tr("Enregistrer"), DS::DSButtonKind::secondary, QStringLiteral("saveKeyButton"));
    layout->addWidget(new SettingsRow(keyTitle, strip({m_keyField, m_save})));

    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("modelPicker"));
    // The picker's width follows its entries, which refreshPicker() replaces while the page is
    // open.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_picker->setAccessibleName(tr("Modèle"));
    m_picker->setFont(DS::Font::body());
    layout->addWidget(new SettingsRow(tr("Modèle"), m_picker));

    // Created without a symbol; refreshStatus() picks one and decides whether it is visible.
    m_statusSymbol = new DS::SymbolView(QString(), Token::ready, 14);
    m_statusSymbol->setObjectName(QStringLiteral("statusSymbol"));
    m_statusLabel = DS::label(QString(), Token::textSecondary, DS::Font::body(),
                              DS::LabelTrait::wraps | DS::LabelTrait::selectable);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // Also the limit that refreshStatus() reads back when it works out the label's minimum width.
    m_statusLabel->setMaximumWidth(380);
    m_activity = new DS::ActivityIndicator(14);
    m_activity->setAccessibleName(tr("Test en cours"));
    m_activity->setObjectName(QStringLiteral("activityIndicator"));
    layout->addWidget(
        new SettingsRow(tr("État"), strip({m_statusSymbol, m_activity, m_statusLabel}, DS::Space::s)));

    m_billing = new DS::LinkButton(tr("Ouvrir"), QUrl());
    m_billing->setObjectName(QStringLiteral("billingLink"));
    // The address depends on the provider, so each section opens its own billing page.
    m_billing->setUrl(AIConsole::billing(kind));
    m_test = button(tr("Tester la connexion"), DS::DSButtonKind::secondary, QStringLiteral("testButton"));
    m_delete = button(tr("Supprimer la clé"), DS::DSButtonKind::secondary, QStringLiteral("deleteButton"));
    layout->addWidget(new SettingsRow(tr("Facturation et crédit"), strip({m_billing, m_test, m_delete})));

    ProviderSectionModel* model = m_model.get();
    // `textEdited` comes from the user's edits and not from setText(), so refreshKey() can write
    // to the field without sending the draft back.
    connect(m_keyField, &QLineEdit::textEdited, model, &ProviderSectionModel::setKeyDraft);
    connect(m_save, &QAbstractButton::clicked, model, &ProviderSectionModel::saveKey);
    // `activated` comes only from the user: filling the picker never writes to the settings.
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        // The entries were added in the order of this list, so the picker's index is an index into
        // it. The range check drops an index that no longer fits the current options.
        const QList<ModelOption> options = m_model->modelOptions();
        if (index >= 0 && index < options.size())
            m_model->chooseModel(options.at(index).value);
    });
    connect(m_test, &QAbstractButton::clicked, model, &ProviderSectionModel::test);
    // Only raises the flag; the key is deleted once the sheet has been accepted.
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_model->setConfirmDelete(true); });

    connect(model, &ProviderSectionModel::keyDraftChanged, this, &ProviderSection::refreshKey);
    // Whether a key is stored affects the whole section, so every part is refreshed.
    connect(model, &ProviderSectionModel::hasKeyChanged, this, [this] {
        refreshKey();
        refreshPicker();
        refreshStatus();
        refreshButtons();
    });
    connect(model, &ProviderSectionModel::statusChanged, this, [this] {
        refreshStatus();
        refreshButtons();
    });
    // Key store work can change the activity display as well as which buttons are usable.
    connect(model, &ProviderSectionModel::keyStoreBusyChanged, this, [this] {
        refreshStatus();
        refreshButtons();
    });
    connect(model, &ProviderSectionModel::modelsChanged, this, &ProviderSection::refreshPicker);
    connect(model, &ProviderSectionModel::selectedModelChanged, this, &ProviderSection::refreshPicker);
    m_deleteConfirmation = bindDeleteConfirmation();
    m_deleteConfirmation->sync();

    // The signals report later changes only, so the model's present state is read once here.
    refreshKey();
    refreshPicker();
    refreshStatus();
    refreshButtons();
}

ProviderSection::~ProviderSection()
{
    // The model may outlive the section (a test under way): nothing of it may call back here.
    if (m_model)
        m_model->disconnect(this);
}

void ProviderSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is minimised and
    // restored. Leaving them out means the model hears only of the section being shown by the
    // application itself.
    if (!event->spontaneous())
        m_model->appear();
}

void ProviderSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The same filter as in showEvent(), so that appear() and disappear() stay paired.
    if (!event->spontaneous())
        m_model->disappear();
}

void ProviderSection::refreshKey()
{
    // setText() moves the cursor to the end even for the same text. Without this test, typing in
    // the middle of the key would throw the cursor to the end after each character.
    if (m_keyField->text() != m_model->keyDraft())
        m_keyField->setText(m_model->keyDraft());
    m_keyField->setPlaceholderText(m_model->keyPlaceholder());
    // Whether saving is possible is asked again here because this method runs on every change of
    // the draft.
    m_save->setEnabled(m_model->canSave());
}

void ProviderSection::refreshPicker()
{
    // Filling and pointing the picker sends nothing to the settings (see `activated` above).
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    for (const ModelOption& option : m_model->modelOptions())
        m_picker->addItem(option.title);
    // The index refers to the same option list the entries were just added from.
    m_picker->setCurrentIndex(m_model->selectedOptionIndex());
    m_picker->setEnabled(m_model->modelPickerEnabled());
}

void ProviderSection::refreshStatus()
{
    const ProviderStatus& status = m_model->status();
    using Kind = ProviderStatus::Kind;
    // The activity indicator and the status text take turns in the same row; one of them is
    // visible at a time.
    m_activity->setVisible(m_model->showsActivity());
    m_statusLabel->setVisible(!m_model->showsActivity());
    m_statusLabel->setText(m_model->statusText());
    // One line while it fits, wrapped past 380 px (a long failure message).
    const int natural = m_statusLabel->fontMetrics().horizontalAdvance(m_statusLabel->text()) + 2;
    // A wrapping label accepts a narrow width and would break short texts early, so it is held to
    // its natural width, up to the maximum. A text 120 px wide gives 122 and stays on one line;
    // one of 600 px is held to 380 and wraps.
    m_statusLabel->setMinimumWidth(qMin(natural, m_statusLabel->maximumWidth()));
    switch (status.kind) {
    case Kind::connected:
        m_statusSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
        m_statusSymbol->setToken(Token::ready);
        m_statusLabel->setToken(Token::ready);
        break;
    case Kind::failed:
        m_statusSymbol->setSymbol(QStringLiteral("exclamationmark.triangle.fill"));
        m_statusSymbol->setToken(Token::critical);
        m_statusLabel->setToken(Token::critical);
        break;
    // No symbol is set for these two states, since it is hidden below.
    case Kind::testing:
    case Kind::idle:
        m_statusLabel->setToken(Token::textSecondary);
        break;
    }
    // Visible for a finished test only, and not while activity shows, even if the status still
    // holds an earlier outcome.
    m_statusSymbol->setVisible(!m_model->showsActivity() &&
                               (status.kind == Kind::connected || status.kind == Kind::failed));
}

void ProviderSection::refreshButtons()
{
    // The key store's calls hold these too.
    m_save->setEnabled(m_model->canSave());
    m_test->setEnabled(m_model->canTest());
    m_delete->setEnabled(m_model->canDelete());
}

DS::SheetBinding* ProviderSection::bindDeleteConfirmation()
{
    // The callbacks below capture this plain pointer, so they take no share in the handle's
    // ownership.
    ProviderSectionModel* model = m_model.get();
    DS::SheetBinding::Setup setup;
    // The model's flag alone says whether the sheet should be up; the delete button and the
    // sheet's closing both just change that flag.
    setup.wanted = [model] { return model->confirmDelete(); };
    setup.build = [model](QWidget* window) -> QDialog* {
        auto* sheet = new DS::ConfirmationSheet(ProviderSectionModel::deleteTitle(model->kind()),
                                                ProviderSectionModel::deleteMessage(), tr("Supprimer"),
                                                DS::ConfirmationSheet::Action::destructive, window);
        sheet->setObjectName(QStringLiteral("deleteKeyDialog"));
        // The window title repeats the visible heading, so the two cannot drift apart.
        sheet->setWindowTitle(sheet->titleLabel()->text());
        sheet->titleLabel()->setObjectName(QStringLiteral("deleteTitle"));
        sheet->messageLabel()->setObjectName(QStringLiteral("deleteMessage"));
        sheet->cancelButton()->setObjectName(QStringLiteral("cancelDeleteButton"));
        sheet->confirmButton()->setObjectName(QStringLiteral("confirmDeleteButton"));
        // The deletion hangs on acceptance alone, so cancelling or pressing Escape leaves the key
        // in place.
        connect(sheet, &QDialog::accepted, model, &ProviderSectionModel::deleteKey);
        return sheet;
    };
    // Any way out of the sheet (its buttons, Escape) takes the confirmation down.
    setup.lower = [model] { model->setConfirmDelete(false); };
    auto* binding = new DS::SheetBinding(this, std::move(setup));
    // Ties the binding to the flag's change signal, which setConfirmDelete() in the delete
    // button's handler sets off.
    binding->watch(model, &ProviderSectionModel::confirmDeleteChanged);
    return binding;
}

} // namespace Corvelle
