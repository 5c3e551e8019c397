#include "Features/Settings/SettingsComponents.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Localized.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/ThinScroller.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;

DS::TokenLabel* label(const QString& text, Token token, const QFont& font, bool wraps)
{
    auto* result = new DS::TokenLabel(text, token, font);
    result->setWordWrap(wraps);
    if (wraps)
        DS::setWrappingSizePolicy(result, QSizePolicy::Preferred, QSizePolicy::Minimum);
    return result;
}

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
    : QScrollArea(parent), m_content(content)
{
    setObjectName(QStringLiteral("settingsPage"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("settingsPageColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(0);
    m_title = label(DS::localized(titleKey), Token::text, medium(17), false);
    m_title->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(m_title, 0, Qt::AlignLeft);
    if (m_content)
        layout->addWidget(m_content);
    layout->addStretch(1);
    setWidget(column);
    // setWidget() turns the column's background filling on; the page lies on whatever hosts it.
    column->setAutoFillBackground(false);
    DS::thinScrollbar(column);
}

QString SettingsPage::title() const
{
    return m_title->text();
}

SettingsGroupTitle::SettingsGroupTitle(const QString& title, const QString& note, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 28, 0, 4);
    layout->setSpacing(4);
    m_title = label(title, Token::text, medium(15), false);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(m_title);
    if (!note.isEmpty()) {
        m_note = label(note, Token::textSecondary, regular(13), true);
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
    texts->setSpacing(4);
    // The texts fill the row's height and centre themselves between two stretches: an aligned box
    // would get the height of its size hint, which for wrapped text is that of a narrower column,
    // and spread the surplus between the title and the note.
    texts->addStretch(1);
    m_title = label(title, Token::text, regular(14), true);
    texts->addWidget(m_title);
    setNote(note);
    texts->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    // The line along the bottom edge takes the last pixel of the bottom padding.
    layout->setContentsMargins(0, 14, 0, 14);
    layout->setSpacing(0);
    layout->addLayout(texts, 1);
    layout->addSpacing(16);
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
        m_note = label(note, Token::textSecondary, regular(13), true);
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
    layout->setContentsMargins(0, 12, 0, 0);
    layout->setSpacing(0);
    m_text = label(text, Token::textSecondary, regular(12), true);
    layout->addWidget(m_text);
}

QString SettingsNote::text() const
{
    return m_text->text();
}

} // namespace Corvelle
