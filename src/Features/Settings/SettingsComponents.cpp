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
    m_title = DS::label(DS::localized(titleKey), Token::text, medium(17));
    m_title->setContentsMargins(0, 0, 0, DS::Space::l);
    addBlock(m_title, Qt::AlignLeft);
    if (m_content)
        addBlock(m_content);
}

QString SettingsPage::title() const
{
    return m_title->text();
}

SettingsGroupTitle::SettingsGroupTitle(const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, groupTopMargin, 0, DS::Space::xs);
    layout->setSpacing(DS::Space::xs);
    m_title = DS::label(title, Token::text, medium(15));
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(m_title);
    if (!note.isEmpty()) {
        m_note = DS::label(note, Token::textSecondary, regular(13), LabelTrait::wraps);
        layout->addWidget(m_note);
    }
    setAccessibleName(title);
}

QString SettingsGroupTitle::title() const
{
    return m_title->text();
}

QString SettingsGroupTitle::note() const
{
    return m_note ? m_note->text() : QString();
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

QString SettingsRow::title() const
{
    return m_title->text();
}

QString SettingsRow::note() const
{
    return m_note && !m_note->isHidden() ? m_note->text() : QString();
}

void SettingsRow::setNote(const QString& note)
{
    if (!m_note && note.isEmpty())
        return;
    if (!m_note) {
        m_note = DS::label(note, Token::textSecondary, regular(13), LabelTrait::wraps);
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
    painter.fillRect(QRect(0, height() - 1, width(), 1), DS::Palette::line(this));
}

SettingsNote::SettingsNote(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, DS::Space::l, 0, 0);
    layout->setSpacing(0);
    m_text = DS::label(text, Token::textSecondary, regular(12), LabelTrait::wraps);
    layout->addWidget(m_text);
}

QString SettingsNote::text() const
{
    return m_text->text();
}

} // namespace Corvelle
