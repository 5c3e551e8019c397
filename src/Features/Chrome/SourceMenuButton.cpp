/*
 * Draws a toolbar button labelled with the current message source; a click opens a menu of
 * sources. Nothing about the source is cached here: the title, the size hint, the painting and the
 * entries each work from a fresh SourceMenu::State. Change signals of the flow, the preferences
 * and the read model lead to refresh(), which updates the accessible name, the geometry and the
 * pixels, and the entries too while the menu is open. A chosen entry goes to SourceMenu::perform()
 * together with the state its menu was built from.
 */
#include "Features/Chrome/SourceMenuButton.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Chrome/ChromeSymbolButton.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/ActionText.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QtMath>

namespace Corvelle {

using DS::Palette::Token;

namespace {

// sizeHint(), shownTitle() and paintEvent() must lay out alike from these: a title 60 px wide asks
// for 10 + 60 + 6 + 9 + 10 = 95 px.
constexpr int padding = 10;
constexpr int spacing = 6;
constexpr int chevronSize = 9;

QFont titleFont()
{
    // Measuring and painting share this font; with two different ones the elided title would not
    // fit the width reserved for it.
    return DS::Font::dmSans(14, QFont::Normal);
}

} // namespace

SourceMenuButton::SourceMenuButton(FlowModel* flow, PreferencesStore* preferences,
                                   FolderReadingActions reading, QWidget* parent)
    : QAbstractButton(parent), m_flow(flow), m_preferences(preferences), m_reading(std::move(reading))
{
    setObjectName(QStringLiteral("sourceMenuButton"));
    setToolTip(SourceMenu::toolTip());
    setFocusPolicy(Qt::TabFocus); // by Tab only, as a DS button
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("sourceMenu"));
    connect(this, &QAbstractButton::clicked, this, &SourceMenuButton::showMenu);
    if (m_flow) {
        connect(m_flow->sources(), &FlowSources::sourceChanged, this, &SourceMenuButton::refresh);
        connect(m_flow->replies(), &FlowReplies::isReviewingChanged, this, &SourceMenuButton::refresh);
        connect(m_flow->filters(), &FlowFilters::focusedIDChanged, this, &SourceMenuButton::refresh);
    }
    if (m_preferences)
        connect(m_preferences, &PreferencesStore::favoriteFoldersChanged, this, &SourceMenuButton::refresh);
    // A read started from the demonstration names its folder in the title, and a read's end gives the
    // title back: the read model's changes redraw the button and its entries.
    if (m_reading.model) {
        // The braced list deduces one type, so the four signals must have the same signature; a
        // signal with other parameters needs a connect of its own.
        for (auto signal : {&MailReadModel::phaseChanged, &MailReadModel::accountChanged,
                            &MailReadModel::mailboxChanged, &MailReadModel::limitChanged})
            connect(m_reading.model, signal, this, &SourceMenuButton::refresh);
    }
    setAccessibleName(title());
}

SourceMenu::State SourceMenuButton::currentState() const
{
    // The flow is held by a guarded pointer and passed on by reference, so a null or destroyed
    // flow has to end here, with a default state.
    if (!m_flow)
        return {};
    return SourceMenu::currentState(*m_flow, m_preferences, m_reading);
}

QString SourceMenuButton::title() const
{
    return SourceMenu::title(currentState());
}

void SourceMenuButton::refresh()
{
    setAccessibleName(title());
    // A new title changes sizeHint(), so the layout has to ask for it again; update() alone would
    // redraw at the old width.
    updateGeometry();
    update();
    if (m_menu->isVisible())
        rebuildMenu();
}

void SourceMenuButton::rebuildMenu()
{
    m_menu->clear();
    if (!m_flow)
        return;
    const SourceMenu::State state = currentState();
    const QColor iconColor = DS::Palette::color(Token::text);
    for (const SourceMenu::Section& section : SourceMenu::sections(state)) {
        m_menu->addSection(section.title);
        for (const SourceMenu::Entry& entry : section.entries) {
            QAction* action = m_menu->addAction(DS::actionText(entry.label));
            if (!entry.symbol.isEmpty())
                action->setIcon(DS::Icons::icon(entry.symbol, iconColor, 16));
            action->setEnabled(entry.enabled);
            // The slot keeps copies of the entry and the state, so a favourite's index is looked
            // up in the very list it was numbered from.
            connect(action, &QAction::triggered, this, [this, entry, state] {
                if (m_flow)
                    SourceMenu::perform(entry, state, *m_flow, m_preferences, m_reading);
                refresh();
            });
        }
    }
}

void SourceMenuButton::showMenu()
{
    rebuildMenu();
    m_menu->popup(mapToGlobal(QPoint(0, height())));
}

QSize SourceMenuButton::sizeHint() const
{
    // Rounded up: eliding compares the exact advance, which the integer one may round down below.
    const int text = qCeil(QFontMetricsF(titleFont()).horizontalAdvance(title()));
    return QSize(padding + text + spacing + chevronSize + padding, 28);
}

QString SourceMenuButton::shownTitle() const
{
    // At the hinted width this is exactly the rounded-up text width, so nothing is elided. Below
    // 35 px (10 + 10 + 6 + 9) it turns negative and is clamped to 0.
    const int available = width() - 2 * padding - spacing - chevronSize;
    return QFontMetricsF(titleFont()).elidedText(title(), Qt::ElideRight, std::max(0, available));
}

void SourceMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool inactive = chromeIsInactive(this);
    if (isDown())
        painter.setOpacity(0.6);
    painter.setFont(titleFont());
    painter.setPen(DS::Palette::color(inactive ? Token::sidebarTextInactive : Token::text));
    const QString text = shownTitle();
    // The chevron follows the text as drawn, not the right edge, so the elided title is what gets
    // measured.
    const int textWidth = qCeil(QFontMetricsF(painter.font()).horizontalAdvance(text));
    painter.drawText(QRect(padding, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    const QRectF chevron(padding + textWidth + spacing, (height() - chevronSize) / 2.0, chevronSize,
                         chevronSize);
    DS::Icons::paint(painter, chevron, QStringLiteral("chevron.down"),
                     DS::Palette::color(Token::textSecondary));
    if (DS::showsFocusRing(this))
        DS::paintFocusRing(painter, QRectF(rect()), 6, DS::allCorners, DS::Palette::color(Token::text));
}

bool SourceMenuButton::event(QEvent* event)
{
    // These changes affect colours and not the size, so a repaint is enough; the event still goes
    // on to the base class.
    if (chromeActivationChanged(event) || event->type() == QEvent::PaletteChange)
        update();
    return QAbstractButton::event(event);
}

} // namespace Corvelle
