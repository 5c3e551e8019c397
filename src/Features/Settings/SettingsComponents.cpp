#include "Features/Settings/SettingsComponents.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Localized.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::LabelTrait;
using DS::Palette::Token;

// The settings pages' own steps, off the spacing scale: the page sits 28 px in from the sides (a
// little more than Space::page, which stays above and below), a group opens 28 px under the row before
// it, and a row keeps 14 px above and below its texts.
constexpr int pageSideMargin = 28;
constexpr int groupTopMargin = 28;
constexpr int rowPadding = 14;

QFont regular(int size)
{
    return DS::Font::dmSans(size, QFont::Normal);
}

QFont medium(int size)
{
    return DS::Font::dmSans(size, QFont::Medium);
}

} // namespace

SettingsPage::SettingsPage(const QString& titleKey, QWidget* content, QWidget* parent)
    : DS::ScrollingPage(QMargins(pageSideMargin, DS::Space::page, pageSideMargin, DS::Space::page), parent),
      m_content(content)
{
    setObjectName(QStringLiteral("settingsPage"));
    column()->setObjectName(QStringLiteral("settingsPageColumn"));
    DS::TokenLabel* title = DS::label(DS::localized(titleKey), Token::text, medium(17));
    title->setObjectName(QStringLiteral("settingsPageTitle"));
    title->setContentsMargins(0, 0, 0, DS::Space::l);
    addBlock(title, Qt::AlignLeft);
    if (m_content)
        addBlock(m_content);
}

SettingsGroupTitle::SettingsGroupTitle(const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, groupTopMargin, 0, DS::Space::xs);
    layout->setSpacing(DS::Space::xs);
    DS::TokenLabel* heading = DS::label(title, Token::text, medium(15));
    heading->setObjectName(QStringLiteral("settingsGroupTitle"));
    heading->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(heading);
    if (!note.isEmpty()) {
        DS::TokenLabel* explanation = DS::label(note, Token::textSecondary, regular(13), LabelTrait::wraps);
        explanation->setObjectName(QStringLiteral("settingsGroupNote"));
        layout->addWidget(explanation);
    }
    setAccessibleName(title);
}

SettingsRow::SettingsRow(const QString& title, const QString& note, QWidget* control, QWidget* parent)
    : QWidget(parent), m_control(control)
{
    auto* texts = new QVBoxLayout;
    m_texts = texts;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(DS::Space::xs);
    // The texts fill the row's height and centre themselves between two stretches: an aligned box
    // would get the height of its size hint, which for wrapped text is that of a narrower column,
    // and spread the surplus between the title and the note.
    texts->addStretch(1);
    m_title = DS::label(title, Token::text, regular(14), LabelTrait::wraps);
    m_title->setObjectName(QStringLiteral("settingsRowTitle"));
    texts->addWidget(m_title);
    setNote(note);
    texts->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    // The line along the bottom edge takes the last pixel of the bottom padding.
    layout->setContentsMargins(0, rowPadding, 0, rowPadding);
    layout->setSpacing(0);
    layout->addLayout(texts, 1);
    layout->addSpacing(DS::Space::xl);
    if (m_control)
        layout->addWidget(m_control, 0, Qt::AlignRight | Qt::AlignVCenter);
}

SettingsRow::SettingsRow(const QString& title, QWidget* control, QWidget* parent)
    : SettingsRow(title, QString(), control, parent)
{
}

void SettingsRow::setNote(const QString& note)
{
    if (!m_note && note.isEmpty())
        return;
    if (!m_note) {
        m_note = DS::label(note, Token::textSecondary, regular(13), LabelTrait::wraps);
        m_note->setObjectName(QStringLiteral("settingsRowNote"));
        // After the title, before the closing stretch.
        m_texts->insertWidget(m_texts->indexOf(m_title) + 1, m_note);
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

void SettingsRow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), DS::Palette::line());
}

SettingsNote::SettingsNote(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, DS::Space::l, 0, 0);
    layout->setSpacing(0);
    DS::TokenLabel* shown = DS::label(text, Token::textSecondary, regular(12), LabelTrait::wraps);
    shown->setObjectName(QStringLiteral("settingsNoteText"));
    layout->addWidget(shown);
}

} // namespace Corvelle
