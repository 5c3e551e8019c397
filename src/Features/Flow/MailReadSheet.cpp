/*
 * Lays out a fixed-width dialog as one column of blocks and keeps it in step with two models: the
 * reading model, which lists accounts and reads mail, and a folder model, which holds the filtered
 * rows and the current choice. The constructor builds every block, connects the signals, then
 * draws the starting state. From then on each signal leads to a small refresh method that reads
 * the models afresh instead of relying on what the signal carried. The first show starts the
 * account listing. Confirming copies account, mailbox and limit into the reading model, starts its
 * read and closes the dialog.
 */
#include "Features/Flow/MailReadSheet.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Flow/FolderListModel.h"
#include "Features/Flow/FolderListView.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/Box.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Stepper.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;

// The sheet's blocks stand 10 px apart, between the m and l steps, and the folder list sits 1 px inside
// its box's edge.
constexpr int sheetSpacing = 10;
constexpr int listBoxEdge = 1;

// Below this the folder list gives no more height to a short window (a header and three rows).
constexpr int listMinimumHeight = 120;
// Also the height the list keeps when the sheet has no host window to fit into; fitToWindow never
// goes above it.
constexpr int listFullHeight = 300;

// The count stepper: "<n> plus récents", 5…50 by 5, 30 at first; from the keyboard as every stepper.
DS::Stepper* limitStepper(QWidget* parent)
{
    auto* stepper = new DS::Stepper(parent);
    stepper->setObjectName(QStringLiteral("limitStepper"));
    stepper->setRange(MailReadModel::minimumLimit, MailReadModel::maximumLimit);
    stepper->setStep(5);
    // A free function has no tr of its own, so the texts go through MailReadSheet::tr and stay in
    // the sheet's translation context. A value of 30 shows as "30 plus récents".
    stepper->setFormat([](int n) { return MailReadSheet::tr("%1 plus récents").arg(n); });
    stepper->setValue(MailReadModel::defaultLimit);
    stepper->decreaseButton()->setAccessibleName(MailReadSheet::tr("Moins de messages"));
    stepper->increaseButton()->setAccessibleName(MailReadSheet::tr("Plus de messages"));
    return stepper;
}

} // namespace

// The folder model is made in the initialiser list because buildListArea hands it to the list
// view. It is a child of the sheet and goes with it, whereas the reading model and the preferences
// are only pointed to.
MailReadSheet::MailReadSheet(MailReadModel* reading, PreferencesStore* preferences,
                             std::function<FlowContext()> context, QWidget* parent)
    : QDialog(parent), m_reading(reading), m_preferences(preferences), m_context(std::move(context)),
      m_folders(new FolderListModel(reading, preferences, this))
{
    setObjectName(QStringLiteral("mailReadSheet"));
    setWindowTitle(tr("Lire un dossier de Mail"));
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(DS::Space::sheet);
    column->setSpacing(sheetSpacing);
    // The layout fixes the dialog to its size hint each time it is activated. Hiding a block or
    // changing the list's height therefore resizes the sheet, and the user cannot drag it to
    // another size.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // The calls run in the order in which the blocks stand in the column. They must all come
    // before connectModels and the refresh methods, which use the widgets without testing them for
    // null.
    buildIntroduction(column);
    buildSearchField(column);
    buildListArea(column);
    buildStatusLine(column);
    buildChoiceRow(column);
    buildButtons(column);
    connectModels();

    m_stepper->setValue(MailReadModel::defaultLimit);
    // Signals report only later changes, so whatever the models already hold is drawn once here.
    // The error page is filled before showListPage can select it.
    fillErrorPage();
    showListPage();
    refreshStatus();
    refreshChoice();
}

// Title and explanation.
void MailReadSheet::buildIntroduction(QBoxLayout* column)
{
    auto* title = DS::label(tr("Lire un dossier de Mail"), Token::text, DS::Font::title(), {}, this);
    column->addWidget(title);
    auto* explanation = DS::label(tr("Lecture locale des messages les plus récents du dossier "
                                     "choisi : expéditeur, objet, date et texte. "
                                     "Rien ne part vers une IA, rien n'est modifié dans Mail."),
                                  Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::wraps, this);
    // Wrapped text has a definite height only once its width is known; fitToWindow depends on that
    // height.
    explanation->setFixedWidth(520);
    column->addWidget(explanation);
}

// Search field.
void MailReadSheet::buildSearchField(QBoxLayout* column)
{
    auto* search = new DS::Box(Token::raised, Token::lineStrong, this);
    search->setFixedSize(520, 28);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(DS::Space::m, 0, DS::Space::xs, 0);
    searchRow->setSpacing(DS::Space::s);
    searchRow->addWidget(
        new DS::SymbolView(QStringLiteral("magnifyingglass"), Token::textTertiary, 13, search));
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("folderSearch"));
    // The surrounding box stands in for the field's own frame, so the frame, the macOS focus ring
    // and the opaque background are all switched off.
    m_search->setFrame(false);
    m_search->setFont(DS::Font::body());
    m_search->setPlaceholderText(tr("Rechercher un compte ou un dossier"));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Works on a copy of the field's palette, so every colour but the background stays as it was.
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    searchRow->addWidget(m_search, 1);
    // QT_TRANSLATE_NOOP only marks the text for extraction and yields it unchanged: the button
    // receives the source string, not a translation.
    m_clearSearch =
        new DS::DSIconButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Effacer la recherche")),
                             QStringLiteral("xmark.circle.fill"), true, search);
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    // Matches the empty search at the start; the textChanged handler shows the button as soon as
    // there is text to clear.
    m_clearSearch->setVisible(false);
    searchRow->addWidget(m_clearSearch);
    column->addWidget(search);
}

// Folder list area: the first listing, its failure, no match, or the folders.
void MailReadSheet::buildListArea(QBoxLayout* column)
{
    m_listBox = new DS::Box(std::nullopt, Token::line, this);
    // A starting height only: fitToWindow fixes another one when the window is short.
    m_listBox->setFixedSize(520, listFullHeight);
    auto* listLayout = new QVBoxLayout(m_listBox);
    listLayout->setContentsMargins(listBoxEdge, listBoxEdge, listBoxEdge, listBoxEdge);
    m_listArea = new QStackedWidget(m_listBox);
    m_loading =
        new DS::DSEmptyState(QStringLiteral("tray.2"),
                             QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Lecture des comptes de Mail…")),
                             std::nullopt, m_listArea);
    m_loading->setObjectName(QStringLiteral("accountsLoading"));
    // Only an empty column for now. fillErrorPage puts the message and its button in when there is
    // an error.
    m_errorPage = new QWidget(m_listArea);
    m_errorPage->setObjectName(QStringLiteral("accountsError"));
    m_errorColumn = new QVBoxLayout(m_errorPage);
    m_noMatch =
        new DS::DSEmptyState(QStringLiteral("magnifyingglass"),
                             QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Aucun dossier ne correspond")),
                             std::nullopt, m_listArea);
    m_noMatch->setObjectName(QStringLiteral("noFolderMatches"));
    m_list = new FolderListView(m_folders, m_listArea);
    // The cast gives the braced list a single element type, which the loop needs. The first page
    // added is the one a stacked widget shows, so the loading page is up until showListPage picks
    // another.
    for (QWidget* page : {m_loading, m_errorPage, m_noMatch, static_cast<QWidget*>(m_list)})
        m_listArea->addWidget(page);
    listLayout->addWidget(m_listArea);
    column->addWidget(m_listBox);
}

// List status line.
void MailReadSheet::buildStatusLine(QBoxLayout* column)
{
    // Three widgets share this row, and refreshStatus shows at most one of them at a time, so each
    // can take the full stretch.
    m_status = new QWidget(this);
    m_status->setFixedWidth(520);
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(DS::Space::s);
    m_statusError =
        DS::dsWarning(QString(), QStringLiteral("exclamationmark.triangle.fill"), DS::Font::meta(), m_status);
    m_statusError->setObjectName(QStringLiteral("listRefreshError"));
    // Caps a long error at about two lines of text: with a line spacing of 14 px, 2 × 14 + 8 = 36
    // px.
    m_statusError->setMaximumHeight(2 * QFontMetrics(DS::Font::meta()).lineSpacing() + 8);
    m_statusRefreshing = new DS::BusyRow(tr("Mise à jour de la liste depuis Mail…"), Token::textTertiary,
                                         DS::Font::meta(), m_status, 10, DS::Space::s);
    m_statusDone = DS::label(QString(), Token::textTertiary, DS::Font::meta(), {}, m_status);
    m_statusDone->setObjectName(QStringLiteral("listDuration"));
    status->addWidget(m_statusError, 1);
    status->addWidget(m_statusRefreshing, 1);
    status->addWidget(m_statusDone, 1);
    column->addWidget(m_status);
}

// Choice and count, then the inbox warning.
void MailReadSheet::buildChoiceRow(QBoxLayout* column)
{
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(DS::Space::s);
    m_choiceSymbol = new DS::SymbolView(QStringLiteral("circle.dashed"), Token::textTertiary, 13, this);
    m_choiceText =
        DS::label(QString(), Token::textTertiary, DS::Font::secondary(), DS::LabelTrait::cut, this);
    m_choiceText->setObjectName(QStringLiteral("choiceText"));
    m_stepper = limitStepper(this);
    choiceRow->addWidget(m_choiceSymbol);
    choiceRow->addWidget(m_choiceText, 1);
    choiceRow->addWidget(m_stepper);
    // A layout cannot be given a fixed width itself, so a plain widget carries the row at the
    // width of the other blocks.
    auto* choiceBox = new QWidget(this);
    choiceBox->setFixedWidth(520);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceBox->setLayout(choiceRow);
    column->addWidget(choiceBox);

    // Created visible. The constructor's call to refreshChoice finds no choice, sees that the
    // visibility differs from what is wanted and hides it.
    m_inboxWarning =
        DS::dsWarning(tr("C'est une boîte de réception. Pour un premier essai, préférez un dossier de test."),
                      QStringLiteral("exclamationmark.triangle.fill"), DS::Font::secondary(), this);
    m_inboxWarning->setObjectName(QStringLiteral("inboxWarning"));
    m_inboxWarning->setFixedWidth(520);
    // Hidden, it takes no room (refreshChoice shows it): the sheet follows its content.
    column->addWidget(m_inboxWarning);
}

// Buttons.
void MailReadSheet::buildButtons(QBoxLayout* column)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new DS::DSButton(tr("Annuler"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, this);
    m_cancel->setObjectName(QStringLiteral("readCancel"));
    // Created without a title: refreshChoice sets its text, tooltip and enabled state, which all
    // depend on the choice or the count.
    m_read = new DS::DSButton(QString(), DS::DSButtonStyle{DS::DSButtonKind::primary}, this);
    m_read->setObjectName(QStringLiteral("readFolder"));
    m_read->setSymbol(QStringLiteral("tray.and.arrow.down"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_read);
    auto* buttonBox = new QWidget(this);
    buttonBox->setFixedWidth(520);
    buttons->setContentsMargins(0, DS::Space::s, 0, 0);
    buttonBox->setLayout(buttons);
    column->addWidget(buttonBox);
}

void MailReadSheet::connectModels()
{
    // The query is set before the page is chosen, since showListPage looks at the row count. The
    // direct call matters because a model reset emits neither rowsInserted nor rowsRemoved.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        m_folders->setQuery(text);
        showListPage();
    });
    // Clearing the field emits textChanged, so the handler above resets the query and hides this
    // button; nothing more is needed here.
    connect(m_clearSearch, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_read, &QAbstractButton::clicked, this, &MailReadSheet::read);
    // The signal's value is dropped: refreshChoice reads the stepper itself, so one method serves
    // both a new count and a new folder.
    connect(m_stepper, &DS::Stepper::valueChanged, this, &MailReadSheet::refreshChoice);
    connect(m_folders, &FolderListModel::choiceChanged, this, &MailReadSheet::refreshChoice);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_folders, signal, this, &MailReadSheet::showListPage);
    if (m_reading) {
        connect(m_reading, &MailReadModel::isLoadingAccountsChanged, this, &MailReadSheet::showListPage);
        // The page is rebuilt before it can be shown, so a new error never appears with the
        // previous one's text or button.
        connect(m_reading, &MailReadModel::accountsErrorChanged, this, [this] {
            fillErrorPage();
            showListPage();
        });
        for (auto signal : {&MailReadModel::isRefreshingAccountsChanged, &MailReadModel::refreshErrorChanged,
                            &MailReadModel::lastAccountsDurationChanged})
            connect(m_reading, signal, this, &MailReadSheet::refreshStatus);
    }
}

void MailReadSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done at every show, before the first-time test, because the host or its size may have
    // changed while the sheet was hidden.
    fitToWindow();
    if (m_opened)
        return;
    // A widget can get several show events in its life; the flag keeps later ones from listing the
    // accounts again or taking the focus away from where the user left it.
    m_opened = true;
    // The listing returns at once (the remembered list first), then the search field takes the keys.
    if (m_reading && m_context)
        m_reading->loadAccounts(m_context());
    m_search->setFocus(Qt::OtherFocusReason);
}

bool MailReadSheet::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A line that appears (the list's status) asks for more height: the list gives it back.
    if (event->type() == QEvent::LayoutRequest)
        fitToWindow();
    return handled;
}

bool MailReadSheet::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is only observed. The base class decides the return value, so the host still
    // handles its own event.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        fitToWindow();
    return QDialog::eventFilter(watched, event);
}

void MailReadSheet::fitToWindow()
{
    // Framed in a window too short for the whole sheet, the folder list gives up height (down to a
    // few rows) so that "Annuler" and the read button stay in view.
    QWidget* host = DS::SheetHost::of(this);
    // The host can differ from one call to the next, so the filter moves with it. m_watchedWindow
    // is a QPointer: if the old host has been destroyed it reads as null and there is nothing to
    // remove.
    if (host != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = host;
        if (host)
            host->installEventFilter(this);
    }
    int height = listFullHeight;
    if (host && host->parentWidget()) {
        // The host covers its window; the frame keeps a margin to the window's edges.
        const int room = host->parentWidget()->height() - 2 * DS::SheetHost::windowMargin;
        // The explanation wraps: the sheet's height is the one its width gives.
        const int whole = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                        : layout()->totalSizeHint().height();
        // Everything in the sheet except the list. The list's height is part of both terms and
        // cancels out, so a repeated call reaches the same result instead of shrinking the list
        // step by step.
        const int rest = whole - m_listBox->height();
        // With rest at 320, a room of 560 gives the list 240 px. A room of 700 would give 380 and
        // is held to 300; a room of 400 would give 80 and is raised to 120, so the sheet is then
        // taller than the room.
        height = std::clamp(room - rest, listMinimumHeight, listFullHeight);
    }
    // Changing the height posts a new layout request, which event() answers by coming back here.
    // Acting only on a real difference is what ends that cycle.
    if (m_listBox->height() != height)
        m_listBox->setFixedHeight(height);
}

// Rebuilds the page from nothing each time, since the message and the kind of button both depend
// on the current failure.
void MailReadSheet::fillErrorPage()
{
    // takeAt hands over the layout item but not its widget, so both are deleted. For a stretch,
    // widget() is null and deleting it does nothing.
    while (QLayoutItem* item = m_errorColumn->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without an error the page stays empty, which is never seen: showListPage selects it only
    // when there is one.
    if (!m_reading || !m_reading->accountsError())
        return;
    // Centred: the failure, and the way out under it.
    m_errorColumn->addStretch(1);
    auto* state = new DS::DSEmptyState(QStringLiteral("exclamationmark.triangle"),
                                       QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Comptes illisibles")),
                                       *m_reading->accountsError(), m_errorPage);
    state->setMaximumHeight(160);
    m_errorColumn->addWidget(state);
    const bool denied = m_reading->accountsFailure() == MailReadModel::ListingFailure::automationDenied;
    auto* button = new DS::DSButton(denied ? tr("Ouvrir les réglages d'automatisation") : tr("Réessayer"),
                                    DS::DSButtonStyle{DS::DSButtonKind::secondary}, m_errorPage);
    button->setObjectName(denied ? QStringLiteral("openAutomation") : QStringLiteral("retryAccounts"));
    if (!denied) {
        // The context is asked for again at each click, so a retry uses the state of that moment
        // and not that of the first opening.
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (m_reading && m_context)
                m_reading->loadAccounts(m_context());
        });
    }
    // Denied: this platform has no Automation privacy pane to open, so the button does nothing.
    m_errorColumn->addWidget(button, 0, Qt::AlignHCenter);
    m_errorColumn->addStretch(1);
}

// The order of the tests is the priority: a listing under way hides an earlier error, and an error
// hides the empty list. Zero rows leads to the "no match" page whether or not anything was typed
// in the search field.
void MailReadSheet::showListPage()
{
    // With no reading model the stack stays on the loading page it started with.
    if (!m_reading)
        return;
    if (m_reading->isLoadingAccounts())
        m_listArea->setCurrentWidget(m_loading);
    else if (m_reading->accountsError())
        m_listArea->setCurrentWidget(m_errorPage);
    else if (m_folders->rowCount() == 0)
        m_listArea->setCurrentWidget(m_noMatch);
    else
        m_listArea->setCurrentWidget(m_list);
}

// Shows one message at most, by priority: a refresh error, then a refresh under way, then how long
// the last listing took. With none of them the whole line is hidden and takes no room.
void MailReadSheet::refreshStatus()
{
    if (!m_reading)
        return;
    // All three are hidden first, so each branch below only has to show its own.
    m_statusError->setVisible(false);
    m_statusRefreshing->setVisible(false);
    m_statusDone->setVisible(false);
    if (const std::optional<QString>& error = m_reading->refreshError()) {
        m_statusError->setText(tr("Liste non mise à jour : %1").arg(*error));
        m_statusError->setVisible(true);
    } else if (m_reading->isRefreshingAccounts()) {
        m_statusRefreshing->setVisible(true);
    } else if (const std::optional<double> seconds = m_reading->lastAccountsDuration()) {
        m_statusDone->setText(FlowPresentation::listDurationText(*seconds));
        m_statusDone->setVisible(true);
    }
    // isVisibleTo asks whether a child would show if the line did. isVisible would be false for
    // all three while the line or the sheet is hidden, so a hidden line could never come back.
    m_status->setVisible(m_statusError->isVisibleTo(m_status) || m_statusRefreshing->isVisibleTo(m_status) ||
                         m_statusDone->isVisibleTo(m_status));
}

void MailReadSheet::refreshChoice()
{
    const std::optional<FolderChoice>& choice = m_folders->choice();
    if (choice) {
        m_choiceSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
        m_choiceSymbol->setToken(Token::text);
        m_choiceText->setText(FlowPresentation::choiceText(*choice));
        m_choiceText->setToken(Token::text);
    } else {
        m_choiceSymbol->setSymbol(QStringLiteral("circle.dashed"));
        m_choiceSymbol->setToken(Token::textTertiary);
        m_choiceText->setText(tr("Aucun dossier choisi"));
        m_choiceText->setToken(Token::textTertiary);
    }
    // The choice is tested first because an empty optional must not be dereferenced.
    const bool warns = choice && FlowPresentation::isInboxPath(choice->mailbox);
    // Compared relative to the sheet, so it also works before the sheet is on screen. Skipping the
    // unchanged case spares a new layout at every step of the count.
    if (warns != m_inboxWarning->isVisibleTo(this)) {
        // Showing it lays the sheet out again at once, one line taller: in a short window the list gives
        // that line back before anything is drawn, so the buttons stay where they were.
        m_inboxWarning->setVisible(warns);
        fitToWindow();
        layout()->activate();
    }
    const int limit = m_stepper->value();
    m_read->setText(tr("Lire %1 messages").arg(limit));
    // Without a folder the button is disabled and its tooltip says what to do first.
    m_read->setEnabled(choice.has_value());
    m_read->setToolTip(choice ? tr("Lire les %1 messages les plus récents").arg(limit)
                              : tr("Choisissez d'abord un dossier"));
}

// The account, mailbox and limit are stored in the model before its read is called, because read
// receives only the context and not the choice.
void MailReadSheet::read()
{
    const std::optional<FolderChoice>& choice = m_folders->choice();
    if (choice && m_reading) {
        m_reading->setAccount(choice->account);
        m_reading->setMailbox(choice->mailbox);
        // Keeps the count within the model's own limits, whatever the stepper returns.
        m_reading->setLimit(MailReadModel::clampedLimit(m_stepper->value()));
        if (m_context)
            m_reading->read(m_context());
    }
    // Closes the sheet in every case, without waiting for the read's outcome.
    accept();
}

} // namespace Corvelle
