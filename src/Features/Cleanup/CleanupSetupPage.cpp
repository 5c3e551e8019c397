/*
 * Lets the user choose an account and a folder and start the scan. Data goes round in one
 * direction: a pick or a click writes to the model, and the model's signals make the page rebuild
 * its pickers from the model. The refreshes are chained, accounts to folders to phase, so a change
 * of account also renews the folder list and the state of the scan button. Each picker entry
 * carries the real name as item data, and that is what is written back and compared.
 */
#include "Features/Cleanup/CleanupSetupPage.h"

#include "Features/Cleanup/CleanupModel.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"
#include "Features/Shared/ToolColumn.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

namespace {

QComboBox* picker(const QString& label, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setFont(DS::Font::body());
    combo->setAccessibleName(label);
    combo->setMaximumWidth(320);
    combo->setMinimumWidth(200);
    // With this policy the width hint does not follow the longest entry, so a long folder path
    // cannot widen the column.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

} // namespace

CleanupSetupPage::CleanupSetupPage(CleanupModel* model, ContextProvider context, QWidget* parent)
    : QWidget(parent), m_model(model), m_context(std::move(context))
{
    setObjectName(QStringLiteral("cleanupSetup"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DS::Space::xl);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(DS::Space::m);
    heading->addWidget(DS::label(tr("Nettoyage"), Token::text, DS::Font::title(), {}, content));
    auto* intro = DS::label(
        tr("Publicités, notifications, doublons, messages lourds ou anciens. L'analyse se fait sur ce Mac, "
           "sans IA : seuls l'expéditeur, l'objet, la taille et la date sont lus. Rien n'est supprimé sans "
           "votre confirmation."),
        Token::textSecondary, DS::Font::body(), DS::LabelTrait::wraps, content);
    heading->addWidget(intro);
    column->addLayout(heading);
    column->addWidget(new DS::DSDivider(content));

    m_loading =
        new DS::BusyRow(tr("Lecture des comptes de Mail…"), Token::textSecondary, DS::Font::body(), content);
    m_loading->setObjectName(QStringLiteral("accountsLoading"));
    m_loading->setFixedHeight(28);
    column->addWidget(m_loading);

    // The labels and pickers share one widget so that they can be hidden together while the
    // loading row takes their place.
    m_grid = new QWidget(content);
    auto* grid = new QGridLayout(m_grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(DS::Space::l);
    grid->setVerticalSpacing(DS::Space::l);
    m_account = picker(tr("Compte"), m_grid);
    m_account->setObjectName(QStringLiteral("accountPicker"));
    m_mailbox = picker(tr("Dossier"), m_grid);
    m_mailbox->setObjectName(QStringLiteral("mailboxPicker"));
    grid->addWidget(DS::label(tr("Compte"), Token::textTertiary, DS::Font::body(), {}, m_grid), 0, 0);
    grid->addWidget(m_account, 0, 1, Qt::AlignLeft);
    grid->addWidget(DS::label(tr("Dossier"), Token::textTertiary, DS::Font::body(), {}, m_grid), 1, 0);
    grid->addWidget(m_mailbox, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    column->addWidget(m_grid);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, DS::Space::m, 0, 0);
    DS::DSButtonStyle style;
    style.kind = DS::DSButtonKind::primary;
    m_scan = new DS::DSButton(tr("Analyser le dossier"), style, content);
    m_scan->setObjectName(QStringLiteral("scanButton"));
    m_scan->setSymbol(QStringLiteral("magnifyingglass"));
    buttonRow->addWidget(m_scan);
    buttonRow->addStretch(1);
    column->addLayout(buttonRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DS::toolColumn(content, this));

    // Only a pick by the user writes back; filling the pickers from the model never does.
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        if (!m_model || index < 0)
            return;
        // The name comes from the item data because the visible text can differ: an account with
        // an empty name is shown as "Sur mon Mac".
        const QString name = m_account->itemData(index).toString();
        // Picking the current account again stops here; otherwise the folder the user had chosen
        // would be replaced by the default one. An unset account is not equal to an empty name, so
        // the nameless account can still be picked when none is set.
        if (m_model->accountName() == std::optional<QString>(name))
            return;
        // The account is set before the default folder is picked, so that the folder is looked up
        // in the new account.
        m_model->setAccountName(name);
        m_model->pickDefaultMailbox();
    });
    connect(m_mailbox, &QComboBox::activated, this, [this](int index) {
        if (m_model && index >= 0)
            m_model->setMailbox(m_mailbox->itemData(index).toString());
    });
    connect(m_scan, &QAbstractButton::clicked, this, [this] {
        // The context is fetched at the click and not stored, so the scan works with the values of
        // that moment. The provider is tested first because calling an empty std::function throws.
        if (m_model && m_context)
            m_model->scan(m_context());
    });
    if (model) {
        connect(model, &CleanupModel::accountsChanged, this, &CleanupSetupPage::refreshAccounts);
        // A new account name also goes through refreshAccounts(), which moves the picker to it and
        // then reloads the folders.
        connect(model, &CleanupModel::accountNameChanged, this, &CleanupSetupPage::refreshAccounts);
        connect(model, &CleanupModel::mailboxChanged, this, &CleanupSetupPage::refreshMailboxes);
        connect(model, &CleanupModel::phaseChanged, this, &CleanupSetupPage::refreshPhase);
    }
    refreshAccounts();
    refreshPhase();
}

void CleanupSetupPage::refreshAccounts()
{
    if (!m_model)
        return;
    {
        // Emptying and refilling the picker changes its current index several times; the blocker
        // holds back those signals until the block ends, before the folders are refreshed.
        const QSignalBlocker blocker(m_account);
        m_account->clear();
        int current = -1;
        for (const CleanupAccount& account : m_model->accounts()) {
            m_account->addItem(account.name.isEmpty() ? tr("Sur mon Mac") : account.name, account.name);
            // The first match wins, and the entry just added is the last one: if the second
            // account matches, count() is 2 and current becomes 1.
            if (current < 0 && m_model->accountName() == std::optional<QString>(account.name))
                current = m_account->count() - 1;
        }
        // Qt selects the first entry added to an empty picker by itself. Setting the index
        // explicitly undoes that: -1 shows no choice when the model's account is unset or not in
        // the list.
        m_account->setCurrentIndex(current);
    }
    refreshMailboxes();
}

void CleanupSetupPage::refreshMailboxes()
{
    if (!m_model)
        return;
    {
        const QSignalBlocker blocker(m_mailbox);
        m_mailbox->clear();
        int current = -1;
        for (const QString& path : m_model->mailboxes()) {
            m_mailbox->addItem(path, path);
            if (current < 0 && m_model->mailbox() == std::optional<QString>(path))
                current = m_mailbox->count() - 1;
        }
        // As with the accounts, -1 leaves the picker blank, so it never displays a folder that the
        // model has not got as its own.
        m_mailbox->setCurrentIndex(current);
    }
    // The button depends on whether a folder is set, so it is updated after each rebuild of the
    // list.
    refreshPhase();
}

void CleanupSetupPage::refreshPhase()
{
    if (!m_model)
        return;
    const bool loading = m_model->phase().kind() == CleanupModel::Phase::Kind::loadingAccounts;
    m_loading->setVisible(loading);
    m_grid->setVisible(!loading);
    // The test is on the model's folder, not on the picker's current entry.
    m_scan->setEnabled(!loading && m_model->mailbox().has_value());
}

} // namespace Corvelle
