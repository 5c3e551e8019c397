#include "Features/Flow/MailReadSheet.h"

#include "Core/Mail/MailTypes.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/Box.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Stepper.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;

// A section header's text starts where the folder symbols of the rows under it start, 10 px into a row.
constexpr int folderHeaderInset = 10;
// The sheet's blocks stand 10 px apart, between the m and l steps, and the folder list sits 1 px inside
// its box's edge.
constexpr int sheetSpacing = 10;
constexpr int listBoxEdge = 1;

// A section header of the folder list: the title as it stands (account names and "Favoris" are never
// looked up), on the opaque background, so that the header pinned over the list hides the rows under it.
DS::TokenLabel* folderSectionHeader(const QString& title, QWidget* parent)
{
    auto* header = DS::label(title, Token::textTertiary, DS::Font::caption(), DS::LabelTrait::cut, parent);
    header->setObjectName(QStringLiteral("folderSectionHeader"));
    header->setContentsMargins(folderHeaderInset, DS::Space::s, folderHeaderInset, DS::Space::xs);
    header->setAutoFillBackground(true);
    header->setBackgroundRole(QPalette::Window);
    return header;
}

// The choose half of a folder row: symbol, path, optionally the account, and the check when chosen.
class ChooseButton : public QAbstractButton
{
public:
    ChooseButton(const FolderChoice& folder, bool showsAccount, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_folder(folder), m_showsAccount(showsAccount), m_selected(selected)
    {
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(26);
        setAccessibleName(MailReadSheet::tr("%1, dossier %2")
                              .arg(MailReadModel::shownAccountName(folder.account), folder.mailbox));
        if (selected)
            setAccessibleDescription(MailReadSheet::tr("sélectionné"));
    }
    QSize sizeHint() const override { return QSize(300, 26); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor content = m_selected ? DS::Palette::onAccent(this) : DS::Palette::text(this);
        const QColor symbol = m_selected ? DS::Palette::onAccent(this) : DS::Palette::textSecondary(this);
        const QColor account = m_selected ? DS::Palette::onAccent(this) : DS::Palette::textTertiary(this);
        int x = 8;
        DS::Icons::paint(p, QRectF(x + 2, (height() - 14) / 2.0, 14, 14),
                         FlowPresentation::folderSymbol(m_folder.mailbox), symbol);
        x += 18 + 6;
        const int right = width() - (m_selected ? 28 : 8);
        const QFont body = DS::Font::body();
        const QFont meta = DS::Font::meta();
        const QString accountText =
            m_showsAccount ? MailReadModel::shownAccountName(m_folder.account) : QString();
        const int accountWidth =
            accountText.isEmpty() ? 0 : QFontMetrics(meta).horizontalAdvance(accountText);
        const int pathRoom =
            std::max(0, right - x - (accountWidth ? std::min(accountWidth, (right - x) / 3) + 8 : 0));
        p.setFont(body);
        p.setPen(content);
        const QString path = QFontMetrics(body).elidedText(m_folder.mailbox, Qt::ElideRight, pathRoom);
        p.drawText(QRect(x, 0, pathRoom, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   path);
        if (accountWidth) {
            const int start = x + QFontMetrics(body).horizontalAdvance(path) + 8;
            p.setFont(meta);
            p.setPen(account);
            const QRect room(start, 0, std::max(0, right - start), height());
            p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QFontMetrics(meta).elidedText(accountText, Qt::ElideRight, room.width()));
        }
        if (m_selected)
            DS::Icons::paint(p, QRectF(width() - 22, (height() - 12) / 2.0, 12, 12),
                             QStringLiteral("checkmark"), content);
    }

private:
    FolderChoice m_folder;
    bool m_showsAccount;
    bool m_selected;
};

class StarButton : public QAbstractButton
{
public:
    StarButton(const QString& path, bool favorite, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_favorite(favorite), m_selected(selected)
    {
        setFixedSize(26, 26);
        setFocusPolicy(Qt::TabFocus);
        setToolTip(favorite ? MailReadSheet::tr("Retirer des favoris")
                            : MailReadSheet::tr("Ajouter aux favoris"));
        setAccessibleName(favorite ? MailReadSheet::tr("Retirer %1 des favoris").arg(path)
                                   : MailReadSheet::tr("Ajouter %1 aux favoris").arg(path));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_selected   ? DS::Palette::onAccent(this)
                             : m_favorite ? DS::Palette::text(this)
                                          : DS::Palette::textTertiary(this);
        DS::Icons::paint(p, QRectF(6, 6, 14, 14),
                         m_favorite ? QStringLiteral("star.fill") : QStringLiteral("star"), color);
    }

private:
    bool m_favorite;
    bool m_selected;
};

// One folder row: choose then star, filled in accent when chosen.
class FolderRowWidget : public QWidget
{
public:
    FolderRowWidget(bool selected, QWidget* parent) : QWidget(parent), m_selected(selected)
    {
        setObjectName(QStringLiteral("folderRow"));
        setFixedHeight(26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_selected)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DS::Palette::accent(this));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    bool m_selected;
};

} // namespace

// --- folder list

FolderListView::FolderListView(QWidget* parent) : QScrollArea(parent)
{
    setObjectName(QStringLiteral("folderList"));
    setAccessibleName(MailReadSheet::tr("Dossiers de Mail"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new DS::ThinScroller(Qt::Vertical, this));
    viewport()->setAutoFillBackground(false);
    m_pinned = folderSectionHeader(QString(), viewport());
    m_pinned->setObjectName(QStringLiteral("pinnedSectionHeader"));
    m_pinned->hide();
}

void FolderListView::setContent(QWidget* content, QList<QWidget*> headers)
{
    const int scroll = verticalScrollBar()->value();
    delete takeWidget();
    content->setAutoFillBackground(false);
    setWidget(content);
    m_headers.clear();
    for (QWidget* header : headers)
        m_headers.append(header);
    content->adjustSize();
    verticalScrollBar()->setValue(scroll);
    placePinned();
}

QString FolderListView::pinnedTitle() const
{
    return m_pinned->isVisible() ? m_pinned->text() : QString();
}

int FolderListView::pinnedOffset() const
{
    return m_pinned->y();
}

void FolderListView::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    placePinned();
}

void FolderListView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    placePinned();
}

void FolderListView::placePinned()
{
    // The section whose header has scrolled to or past the top is pinned; the next header pushes it up.
    const int top = verticalScrollBar()->value();
    int current = -1;
    for (int i = 0; i < m_headers.size(); ++i) {
        if (m_headers.at(i) && m_headers.at(i)->y() <= top)
            current = i;
    }
    if (current < 0 || !widget() || top <= 0) {
        m_pinned->hide();
        return;
    }
    QWidget* header = m_headers.at(current);
    m_pinned->setText(static_cast<DS::TokenLabel*>(header)->text());
    const int height = header->height();
    int offset = 0;
    if (current + 1 < m_headers.size() && m_headers.at(current + 1))
        offset = std::min(0, m_headers.at(current + 1)->y() - top - height);
    m_pinned->setGeometry(0, offset, viewport()->width(), height);
    m_pinned->show();
    m_pinned->raise();
}

// --- stepper

DS::Stepper* MailReadSheet::makeLimitStepper(QWidget* parent)
{
    auto* stepper = new DS::Stepper(parent);
    stepper->setObjectName(QStringLiteral("limitStepper"));
    stepper->setRange(MailReadModel::minimumLimit, MailReadModel::maximumLimit);
    stepper->setStep(5);
    stepper->setFormat([](int n) { return tr("%1 plus récents").arg(n); });
    stepper->setValue(MailReadModel::defaultLimit);
    stepper->decreaseButton()->setAccessibleName(tr("Moins de messages"));
    stepper->increaseButton()->setAccessibleName(tr("Plus de messages"));
    return stepper;
}

// --- sheet

MailReadSheet::MailReadSheet(MailReadModel* reading, PreferencesStore* preferences,
                             std::function<FlowContext()> context, QWidget* parent)
    : QDialog(parent), m_reading(reading), m_preferences(preferences), m_context(std::move(context))
{
    setObjectName(QStringLiteral("mailReadSheet"));
    setWindowTitle(tr("Lire un dossier de Mail"));
    setFixedWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(DS::Space::sheet);
    column->setSpacing(sheetSpacing);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* title = DS::label(tr("Lire un dossier de Mail"), Token::text, DS::Font::title(), {}, this);
    column->addWidget(title);
    auto* explanation = DS::label(tr("Lecture locale des messages les plus récents du dossier "
                                     "choisi : expéditeur, objet, date et texte. "
                                     "Rien ne part vers une IA, rien n'est modifié dans Mail."),
                                  Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::wraps, this);
    explanation->setFixedWidth(520);
    column->addWidget(explanation);

    // Search field.
    auto* search = new DS::Box(Token::raised, Token::lineStrong, this);
    search->setFixedSize(520, 28);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(DS::Space::m, 0, DS::Space::xs, 0);
    searchRow->setSpacing(DS::Space::s);
    searchRow->addWidget(
        new DS::SymbolView(QStringLiteral("magnifyingglass"), Token::textTertiary, 13, search));
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("folderSearch"));
    m_search->setFrame(false);
    m_search->setFont(DS::Font::body());
    m_search->setPlaceholderText(tr("Rechercher un compte ou un dossier"));
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clear = m_search->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    searchRow->addWidget(m_search, 1);
    m_clearSearch =
        new DS::DSIconButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Effacer la recherche")),
                             QStringLiteral("xmark.circle.fill"), true, search);
    m_clearSearch->setObjectName(QStringLiteral("clearSearch"));
    m_clearSearch->setVisible(false);
    searchRow->addWidget(m_clearSearch);
    column->addWidget(search);

    // Folder list area.
    auto* listBox = new DS::Box(std::nullopt, Token::line, this);
    listBox->setFixedSize(520, 300);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->setContentsMargins(listBoxEdge, listBoxEdge, listBoxEdge, listBoxEdge);
    m_listArea = new QStackedWidget(listBox);
    m_loading =
        new DS::DSEmptyState(QStringLiteral("tray.2"),
                             QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Lecture des comptes de Mail…")),
                             std::nullopt, m_listArea);
    m_loading->setObjectName(QStringLiteral("accountsLoading"));
    m_errorPage = new QWidget(m_listArea);
    m_errorPage->setObjectName(QStringLiteral("accountsError"));
    m_errorColumn = new QVBoxLayout(m_errorPage);
    m_noMatch =
        new DS::DSEmptyState(QStringLiteral("magnifyingglass"),
                             QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Aucun dossier ne correspond")),
                             std::nullopt, m_listArea);
    m_noMatch->setObjectName(QStringLiteral("noFolderMatches"));
    m_list = new FolderListView(m_listArea);
    for (QWidget* page : {m_loading, m_errorPage, m_noMatch, static_cast<QWidget*>(m_list)})
        m_listArea->addWidget(page);
    listLayout->addWidget(m_listArea);
    column->addWidget(listBox);

    // List status line.
    m_status = new QWidget(this);
    m_status->setFixedWidth(520);
    auto* status = new QHBoxLayout(m_status);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(DS::Space::s);
    m_statusError =
        DS::dsWarning(QString(), QStringLiteral("exclamationmark.triangle.fill"), DS::Font::meta(), m_status);
    m_statusError->setObjectName(QStringLiteral("listRefreshError"));
    m_statusError->setMaximumHeight(2 * QFontMetrics(DS::Font::meta()).lineSpacing() + 8);
    m_statusRefreshing = new DS::BusyRow(tr("Mise à jour de la liste depuis Mail…"), Token::textTertiary,
                                         DS::Font::meta(), m_status, 10, DS::Space::s);
    m_statusDone = DS::label(QString(), Token::textTertiary, DS::Font::meta(), {}, m_status);
    m_statusDone->setObjectName(QStringLiteral("listDuration"));
    status->addWidget(m_statusError, 1);
    status->addWidget(m_statusRefreshing, 1);
    status->addWidget(m_statusDone, 1);
    column->addWidget(m_status);

    // Choice and count.
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(DS::Space::s);
    m_choiceSymbol = new DS::SymbolView(QStringLiteral("circle.dashed"), Token::textTertiary, 13, this);
    m_choiceText =
        DS::label(QString(), Token::textTertiary, DS::Font::secondary(), DS::LabelTrait::cut, this);
    m_choiceText->setObjectName(QStringLiteral("choiceText"));
    m_stepper = makeLimitStepper(this);
    choiceRow->addWidget(m_choiceSymbol);
    choiceRow->addWidget(m_choiceText, 1);
    choiceRow->addWidget(m_stepper);
    auto* choiceBox = new QWidget(this);
    choiceBox->setFixedWidth(520);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceBox->setLayout(choiceRow);
    column->addWidget(choiceBox);

    m_inboxWarning =
        DS::dsWarning(tr("C'est une boîte de réception. Pour un premier essai, préférez un dossier de test."),
                      QStringLiteral("exclamationmark.triangle.fill"), DS::Font::secondary(), this);
    m_inboxWarning->setObjectName(QStringLiteral("inboxWarning"));
    m_inboxWarning->setFixedWidth(520);
    column->addWidget(m_inboxWarning);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new DS::DSButton(tr("Annuler"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, this);
    m_cancel->setObjectName(QStringLiteral("readCancel"));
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

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        rebuildList();
    });
    connect(m_clearSearch, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_read, &QAbstractButton::clicked, this, &MailReadSheet::read);
    connect(m_stepper, &DS::Stepper::valueChanged, this, &MailReadSheet::refreshChoice);

    if (m_reading) {
        connect(m_reading, &MailReadModel::accountsChanged, this, [this] {
            if (m_choice && m_reading &&
                !FlowPresentation::choiceStillListed(*m_choice, m_reading->accounts()))
                m_choice.reset();
            refreshChoice();
            rebuildList();
        });
        for (auto signal : {&MailReadModel::isLoadingAccountsChanged, &MailReadModel::accountsErrorChanged})
            connect(m_reading, signal, this, &MailReadSheet::rebuildList);
        for (auto signal : {&MailReadModel::isRefreshingAccountsChanged, &MailReadModel::refreshErrorChanged,
                            &MailReadModel::lastAccountsDurationChanged})
            connect(m_reading, signal, this, &MailReadSheet::refreshStatus);
    }
    if (m_preferences)
        connect(m_preferences, &PreferencesStore::favoriteFoldersChanged, this, &MailReadSheet::rebuildList);
    m_stepper->setValue(MailReadModel::defaultLimit);
    rebuildList();
    refreshStatus();
    refreshChoice();
}

void MailReadSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    // The listing returns at once (the remembered list first), then the search field takes the keys.
    if (m_reading && m_context)
        m_reading->loadAccounts(m_context());
    m_search->setFocus(Qt::OtherFocusReason);
}

void MailReadSheet::choose(const std::optional<FolderChoice>& choice)
{
    m_choice = choice;
    refreshChoice();
    rebuildList();
}

void MailReadSheet::rebuildList()
{
    if (!m_reading)
        return;
    if (m_reading->isLoadingAccounts()) {
        m_listArea->setCurrentWidget(m_loading);
        return;
    }
    if (const std::optional<QString>& error = m_reading->accountsError()) {
        // Centred: the failure, and the way out under it.
        while (QLayoutItem* item = m_errorColumn->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_errorColumn->addStretch(1);
        auto* state = new DS::DSEmptyState(
            QStringLiteral("exclamationmark.triangle"),
            QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Comptes illisibles")), *error, m_errorPage);
        state->setMaximumHeight(160);
        m_errorColumn->addWidget(state);
        const bool denied = *error == MailError::automationDenied().description();
        auto* button = new DS::DSButton(denied ? tr("Ouvrir les réglages d'automatisation") : tr("Réessayer"),
                                        DS::DSButtonStyle{DS::DSButtonKind::secondary}, m_errorPage);
        button->setObjectName(denied ? QStringLiteral("openAutomation") : QStringLiteral("retryAccounts"));
        if (!denied) {
            connect(button, &QAbstractButton::clicked, this, [this] {
                if (m_reading && m_context)
                    m_reading->loadAccounts(m_context());
            });
        }
        // Denied: this platform has no Automation privacy pane to open, so the button does nothing.
        m_errorColumn->addWidget(button, 0, Qt::AlignHCenter);
        m_errorColumn->addStretch(1);
        m_listArea->setCurrentWidget(m_errorPage);
        return;
    }
    const QString query = m_search->text();
    const QList<MailReadModel::FolderGroup> groups = m_reading->folders(query);
    if (groups.isEmpty()) {
        m_listArea->setCurrentWidget(m_noMatch);
        return;
    }
    const QList<FolderChoice> stored =
        m_preferences ? m_preferences->favoriteFolders() : QList<FolderChoice>{};
    const QList<FolderChoice> favorites = m_reading->favorites(stored, query);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("folderRows"));
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(DS::Space::xs, 0, DS::Space::xs, DS::Space::xs);
    rows->setSpacing(0);
    QList<QWidget*> headers;
    const auto addRow = [&](const FolderChoice& folder, bool showsAccount) {
        const bool selected = m_choice && *m_choice == folder;
        auto* row = new FolderRowWidget(selected, content);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* chooseButton = new ChooseButton(folder, showsAccount, selected, row);
        chooseButton->setObjectName(QStringLiteral("chooseFolder"));
        auto* star = new StarButton(folder.mailbox, stored.contains(folder), selected, row);
        star->setObjectName(QStringLiteral("starFolder"));
        layout->addWidget(chooseButton, 1);
        layout->addWidget(star);
        connect(chooseButton, &QAbstractButton::clicked, this, [this, folder] {
            // Queued: the row is rebuilt and must not be deleted under its own click.
            QTimer::singleShot(0, this, [this, folder] { choose(folder); });
        });
        QPointer<PreferencesStore> preferences(m_preferences);
        connect(star, &QAbstractButton::clicked, this, [preferences, folder] {
            if (preferences)
                QTimer::singleShot(0, preferences,
                                   [preferences, folder] { preferences->toggleFavorite(folder); });
        });
        rows->addWidget(row);
    };
    if (!favorites.isEmpty()) {
        auto* header = folderSectionHeader(QStringLiteral("Favoris"), content);
        headers.append(header);
        rows->addWidget(header);
        for (const FolderChoice& folder : favorites)
            addRow(folder, true);
    }
    for (const MailReadModel::FolderGroup& group : groups) {
        auto* header = folderSectionHeader(MailReadModel::shownAccountName(group.account.name), content);
        headers.append(header);
        rows->addWidget(header);
        for (const QString& mailbox : group.mailboxes)
            addRow(FolderChoice{group.account.name, mailbox}, false);
    }
    rows->addStretch(1);
    m_list->setContent(content, headers);
    m_listArea->setCurrentWidget(m_list);
}

void MailReadSheet::refreshStatus()
{
    if (!m_reading)
        return;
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
    m_status->setVisible(m_statusError->isVisibleTo(m_status) || m_statusRefreshing->isVisibleTo(m_status) ||
                         m_statusDone->isVisibleTo(m_status));
}

void MailReadSheet::refreshChoice()
{
    if (m_choice) {
        m_choiceSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
        m_choiceSymbol->setToken(Token::text);
        m_choiceText->setText(FlowPresentation::choiceText(*m_choice));
        m_choiceText->setToken(Token::text);
    } else {
        m_choiceSymbol->setSymbol(QStringLiteral("circle.dashed"));
        m_choiceSymbol->setToken(Token::textTertiary);
        m_choiceText->setText(tr("Aucun dossier choisi"));
        m_choiceText->setToken(Token::textTertiary);
    }
    m_inboxWarning->setVisible(m_choice && FlowPresentation::isInboxPath(m_choice->mailbox));
    const int limit = m_stepper->value();
    m_read->setText(tr("Lire %1 messages").arg(limit));
    m_read->setEnabled(m_choice.has_value());
    m_read->setToolTip(m_choice ? tr("Lire les %1 messages les plus récents").arg(limit)
                                : tr("Choisissez d'abord un dossier"));
}

void MailReadSheet::read()
{
    if (m_choice && m_reading) {
        m_reading->setAccount(m_choice->account);
        m_reading->setMailbox(m_choice->mailbox);
        m_reading->setLimit(MailReadModel::clampedLimit(m_stepper->value()));
        if (m_context)
            m_reading->read(m_context());
    }
    accept();
}

} // namespace Corvelle
