/*
 * Builds the bar above the window's content and the search field at its end, and connects their
 * controls to the navigation model and the flow's filters. Clicks, shortcuts and typing change a
 * model; the model's signal then updates the widgets, so a change made elsewhere takes the same
 * way back. Both constructors set the starting state by hand, because the signals report later
 * changes alone. The backgrounds look up their colours at paint time, while the line edit's live
 * in its palette and are pushed again when the theme changes.
 */
#include "Features/Chrome/MainToolBar.h"

#include "Features/Chrome/ChromeSymbolButton.h"
#include "Features/Chrome/NavigationModel.h"
#include "Features/Chrome/SourceMenuButton.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

namespace Corvelle {

using DS::Palette::Token;

// --- search field

namespace {
// The glass and the clear button sit 10 px in from the field's ends: off the spacing scale, the
// field's own inset (its corners are rounded by 8 px).
constexpr int searchInset = 10;
} // namespace

FlowSearchField::FlowSearchField(FlowModel* flow, QWidget* parent) : QWidget(parent), m_flow(flow)
{
    setObjectName(QStringLiteral("searchField"));
    setFixedSize(260, 28);

    auto* glass = new DS::SymbolView(QStringLiteral("magnifyingglass"), Token::textSecondary, 12, this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("searchEdit"));
    m_edit->setFrame(false);
    m_edit->setFont(DS::Font::body());
    m_edit->setPlaceholderText(tr("Rechercher dans le flux"));
    m_edit->setAccessibleName(tr("Rechercher dans le flux"));
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_clear = new ChromeSymbolButton(QStringLiteral("xmark.circle.fill"), 12, QSize(16, 16),
                                     Token::textSecondary, std::nullopt, this);
    m_clear->setObjectName(QStringLiteral("clearSearchButton"));
    m_clear->setAccessibleName(tr("Effacer la recherche"));
    // Clicking the cross must not take the keyboard focus from the text, so that the user can type
    // a new search at once.
    m_clear->setFocusPolicy(Qt::NoFocus);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(searchInset, 0, searchInset, 0);
    layout->setSpacing(DS::Space::s);
    layout->addWidget(glass, 0, Qt::AlignVCenter);
    layout->addWidget(m_edit, 1, Qt::AlignVCenter);
    layout->addWidget(m_clear, 0, Qt::AlignVCenter);

    // The text is set before textChanged is connected, so that creating the field does not write
    // the filter's own text back to it. For the same reason the clear button's visibility is set
    // by hand just below.
    if (m_flow)
        m_edit->setText(m_flow->filters()->searchText());
    m_clear->setVisible(!m_edit->text().isEmpty());
    // textChanged, unlike textEdited, also fires for clear() and setText(), so the clear button
    // empties the filter through this same handler.
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clear->setVisible(!text.isEmpty());
        if (m_flow)
            m_flow->filters()->setSearchText(text);
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_edit->clear(); });
    if (m_flow) {
        connect(m_flow->filters(), &FlowFilters::searchTextChanged, this, [this] {
            // Ends the loop between field and filter: typing "a" sets the filter, whose signal
            // finds the same text here and does nothing. An unconditional setText() would also
            // move the cursor to the end while the user edits in the middle.
            if (m_edit->text() != m_flow->filters()->searchText())
                m_edit->setText(m_flow->filters()->searchText());
        });
    }

    // A window shortcut of this field: it exists only while the field is shown, i.e. on the flow.
    auto* focus = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    focus->setContext(Qt::WindowShortcut);
    connect(focus, &QShortcut::activated, this, [this] { m_edit->setFocus(Qt::ShortcutFocusReason); });

    refreshColors();
    connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, &FlowSearchField::refreshColors);
}

void FlowSearchField::refreshColors()
{
    QPalette palette = m_edit->palette();
    // A transparent base lets the rounded rectangle drawn by paintEvent() show through the line
    // edit.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, DS::Palette::color(Token::text));
    palette.setColor(QPalette::PlaceholderText, DS::Palette::color(Token::textTertiary));
    m_edit->setPalette(palette);
    update();
}

void FlowSearchField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, DS::Palette::color(Token::raised));
}

// --- toolbar

MainToolBar::MainToolBar(NavigationModel* navigation, FlowModel* flow, PreferencesStore* preferences,
                         FolderReadingActions reading, QWidget* parent)
    : QWidget(parent), m_navigation(navigation)
{
    setObjectName(QStringLiteral("mainToolBar"));
    setFixedHeight(52);

    m_toggle = new ChromeSymbolButton(QStringLiteral("sidebar.left"), 14, QSize(28, 28), Token::sidebarText,
                                      Token::sidebarTextInactive, this);
    m_toggle->setObjectName(QStringLiteral("sidebarToggle"));
    // The same name whether the sidebar is shown or hidden.
    m_toggle->setAccessibleName(tr("Masquer la barre latérale"));
    m_toggle->setToolTip(tr("Afficher ou masquer la barre latérale"));
    connect(m_toggle, &QAbstractButton::clicked, this, [this] {
        if (m_navigation)
            m_navigation->toggleSidebar();
    });

    m_source = new SourceMenuButton(flow, preferences, std::move(reading), this);

    m_assistant = new DS::DSButton(tr("Message Mail"), DS::DSButtonStyle{DS::DSButtonKind::ghost}, this);
    m_assistant->setObjectName(QStringLiteral("assistantButton"));
    m_assistant->setSymbol(QStringLiteral("envelope.open"));
    m_assistant->setToolTip(tr("Traiter le message sélectionné dans Mail (⌘J)"));
    m_assistant->setAccessibleName(tr("Message Mail"));
    // Shared by the button and the shortcut, so both do the same. The check covers a toolbar built
    // without a navigation model.
    auto showAssistant = [this] {
        if (m_navigation)
            m_navigation->showAssistant();
    };
    connect(m_assistant, &QAbstractButton::clicked, this, showAssistant);
    // On macOS Qt maps Qt::CTRL to the Command key, which makes this the ⌘J of the tooltip.
    auto* assistantKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_J), this);
    assistantKey->setContext(Qt::WindowShortcut);
    connect(assistantKey, &QShortcut::activated, this, showAssistant);

    m_search = new FlowSearchField(flow, this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(DS::Space::l, 0, DS::Space::l, 0);
    layout->setSpacing(DS::Space::m);
    layout->addWidget(m_toggle, 0, Qt::AlignVCenter);
    layout->addWidget(m_source, 0, Qt::AlignVCenter);
    layout->addWidget(m_assistant, 0, Qt::AlignVCenter);
    // The stretch takes the spare width and so holds the search field at the trailing edge. Hidden
    // widgets take no room in the layout: without the source menu the assistant button moves up
    // beside the toggle.
    layout->addStretch(1);
    layout->addWidget(m_search, 0, Qt::AlignVCenter);

    if (m_navigation)
        connect(m_navigation, &NavigationModel::destinationChanged, this, &MainToolBar::destinationChanged);
    // Called once directly, since the signal comes only with the next change and the window may
    // start on a destination without the flow.
    destinationChanged();
    connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void MainToolBar::destinationChanged()
{
    // Without a navigation model the flow counts as shown, which leaves the source menu and the
    // search field visible.
    const bool flow = !m_navigation || m_navigation->showsFlow();
    m_source->setVisible(flow);
    m_search->setVisible(flow);
}

QSize MainToolBar::sizeHint() const
{
    // The width comes from the layout's contents; the height repeats the fixed 52 of the
    // constructor, and the two must change together.
    return QSize(QWidget::sizeHint().width(), 52);
}

void MainToolBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Palette::color(Token::background));
    // The separator lies inside the bar, on its last pixel row: y = 51 at a height of 52. It is
    // painted after the background, which would otherwise cover it.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), DS::Palette::color(Token::line));
}

} // namespace Corvelle
