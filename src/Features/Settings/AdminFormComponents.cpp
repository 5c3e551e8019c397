#include "Features/Settings/AdminFormComponents.h"

#include "Features/Shared/Fonts.h"
#include "Features/Shared/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace Corvelle::AdminForm {

using AdminPresentation::Tone;
using DS::Palette::Token;

QFont headline()
{
    return DS::Font::dmSans(13, QFont::Medium);
}

QFont caption()
{
    return DS::Font::dmSans(11, QFont::Normal);
}

QFont smallest()
{
    return DS::Font::dmSans(10, QFont::Normal);
}

QFont footnote()
{
    return DS::Font::dmSans(11, QFont::Normal);
}

Token token(Tone tone)
{
    switch (tone) {
    case Tone::primary:
        return Token::text;
    case Tone::secondary:
        return Token::textSecondary;
    case Tone::positive:
        return Token::ready;
    case Tone::warning:
        return Token::medium;
    case Tone::error:
        return Token::critical;
    }
    return Token::text;
}

DS::TokenLabel* label(const QString& text, Tone tone, const QFont& font, bool selectable)
{
    auto* result = new DS::TokenLabel(text, token(tone), font);
    if (selectable) {
        result->setTextInteractionFlags(Qt::TextSelectableByMouse);
        result->setCursor(Qt::IBeamCursor);
    }
    return result;
}

// --- ElidedLabel

ElidedLabel::ElidedLabel(const QString& text, Token token, const QFont& font, QWidget* parent)
    : DS::TokenLabel(text, token, font, parent)
{
    setToolTip(text);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height());
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(Qt::AlignLeft | Qt::AlignVCenter), shownText());
}

// --- Section

namespace {

// The rounded box of a section, drawn in the hover tint with a line border.
class Box final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(DS::Palette::line(this), 1));
        painter.setBrush(DS::Palette::hover(this));
        painter.drawRoundedRect(frame, 8, 8);
        // Thin lines between rows.
        const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::Palette::lineFaint(this));
        for (QWidget* child : children) {
            if (!child->isVisible() || child->geometry().bottom() >= height() - 2)
                continue;
            painter.drawRect(QRectF(12, child->geometry().bottom() + 0.5, width() - 12, 1));
        }
    }
};

} // namespace

Section::Section(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(6);
    m_title = new DS::TokenLabel(title, Token::text, headline());
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    m_title->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(m_title);
    m_box = new Box;
    m_rows = new QVBoxLayout(m_box);
    m_rows->setContentsMargins(12, 0, 12, 0);
    m_rows->setSpacing(1);
    layout->addWidget(m_box);
    setAccessibleName(title);
}

QString Section::title() const
{
    return m_title->text();
}

void Section::setFooter(const QString& footer)
{
    if (!m_footer) {
        m_footer = new DS::TokenLabel(footer, Token::textSecondary, footnote());
        m_footer->setWordWrap(true);
        m_footer->setContentsMargins(4, 0, 4, 0);
        static_cast<QVBoxLayout*>(layout())->addWidget(m_footer);
    }
    m_footer->setText(footer);
}

void Section::addRow(QWidget* row, int index)
{
    m_rows->insertWidget(index, row);
    row->show(); // at once: a layout would show it only on a later turn of the event loop
    m_box->update();
}

void Section::removeRows()
{
    for (QWidget* row : rows()) {
        m_rows->removeWidget(row);
        delete row;
    }
    m_box->update();
}

QList<QWidget*> Section::rows() const
{
    QList<QWidget*> list;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget* w = m_rows->itemAt(i)->widget())
            list.append(w);
    }
    return list;
}

// --- ValueRow

ValueRow::ValueRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 9, 0, 9);
    layout->setSpacing(16);
    m_label = new DS::TokenLabel(label, Token::text, DS::Font::body());
    layout->addWidget(m_label, 0, Qt::AlignLeft | Qt::AlignTop);
    m_value = new DS::TokenLabel(value, Token::text, DS::Font::body());
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_value, 1);
    if (label.isEmpty())
        m_label->hide();
    if (value.isEmpty())
        m_value->hide();
}

ValueRow* ValueRow::line(const QString& text, QWidget* parent)
{
    auto* row = new ValueRow(text, QString(), parent);
    row->m_label->setToken(Token::textSecondary);
    return row;
}

QString ValueRow::label() const
{
    return m_label->text();
}

QString ValueRow::value() const
{
    return m_value->text();
}

void ValueRow::setValue(const QString& value)
{
    m_value->setText(value);
    m_value->setVisible(!value.isEmpty());
}

// --- DestructiveButton

DestructiveButton::DestructiveButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(DS::Font::body());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title);
    connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize DestructiveButton::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + 4, fontMetrics().height() + 8);
}

void DestructiveButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = DS::Palette::critical(this);
    if (isDown())
        color.setAlphaF(0.6);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignVCenter), text());
    if (hasFocus()) {
        painter.setPen(QPen(DS::Palette::critical(this), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

} // namespace Corvelle::AdminForm
