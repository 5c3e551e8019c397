/*
 * Text labels and symbols that take their colour from a palette token and follow changes of
 * appearance. label() builds a TokenLabel and applies its traits, which decide how the text is
 * measured and drawn: wrapped with no-break spaces, elided on one line, or left to QLabel. For
 * wrapped text, heightForWidth() and paintEvent() both go through shownText(), so the height given
 * to the layout fits the lines painted. TokenLabel keeps its colour in its palette, through
 * refreshColor(), while SymbolView looks its colour up at each paint.
 */
#include "Features/Shared/TokenLabel.h"

#include "Features/Shared/Icons.h"
#include "Features/Shared/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <algorithm>

namespace Corvelle::DS {

namespace {

// The spaces French typography keeps on one line with their neighbours: after "«", before "»", inside
// a number ("1 000") and between a number and "$", made no-break spaces.
QString withWordsHeldTogether(const QString& text)
{
    // The lookarounds leave only the space itself in the match, so its neighbours are kept. In "1
    // 000 $" both spaces match: the first has exactly three digits after it, the second has a
    // digit before it and "$" after. In "12 3456" the space stays as it is, since four digits
    // follow.
    static const QRegularExpression held(
        QStringLiteral("(?<=«) | (?=»)|(?<=\\d) (?=\\d{3}(?!\\d))|(?<=\\d) (?=\\$)"));
    QString result = text;
    return result.replace(held, QString(QChar(0x00A0)));
}

} // namespace

TokenLabel::TokenLabel(const QString& text, Palette::Token token, const QFont& font, QWidget* parent)
    : QLabel(parent), m_token(token)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    refreshColor();
    connect(&Theme::instance(), &Theme::appearanceChanged, this, &TokenLabel::refreshColor);
}

void setWrappingSizePolicy(QLabel* label, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    QSizePolicy policy(horizontal, vertical);
    // The flag follows wordWrap() as it is at this moment, so word wrap has to be set before the
    // call, as label() does.
    policy.setHeightForWidth(label->wordWrap());
    label->setSizePolicy(policy);
}

TokenLabel* label(const QString& text, Palette::Token token, const QFont& font, LabelTraits traits,
                  QWidget* parent)
{
    auto* result = new TokenLabel(text, token, font, parent);
    if (traits.testFlag(LabelTrait::wraps)) {
        result->setWordWrap(true);
        result->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setWrappingSizePolicy(result, QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // Tested before `selectable` because it includes the mouse: with both traits set, the wider
    // one wins.
    if (traits.testFlag(LabelTrait::keyboardSelectable)) {
        result->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        result->setCursor(Qt::IBeamCursor);
    } else if (traits.testFlag(LabelTrait::selectable)) {
        result->setTextInteractionFlags(Qt::TextSelectableByMouse);
        result->setCursor(Qt::IBeamCursor);
    }
    // Last, so that it overrides `wraps`: word wrap goes off again and the size policy is
    // replaced. Ignored makes the layout disregard the text's width, and the minimum of 1 lets the
    // label shrink below it.
    if (traits.testFlag(LabelTrait::cut)) {
        result->setWordWrap(false);
        result->setMinimumWidth(1);
        result->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        result->setElides(true);
    }
    return result;
}

void TokenLabel::setToken(Palette::Token token)
{
    m_token = token;
    refreshColor();
}

QSize TokenLabel::minimumSizeHint() const
{
    const QSize base = QLabel::minimumSizeHint();
    if (!wordWrap())
        return base;
    // QLabel would ask for the height of its narrowest layout, which leaves a wide box far too tall.
    return QSize(base.width(), fontMetrics().lineSpacing() + 2 * margin());
}

void TokenLabel::setElides(bool elides)
{
    m_elides = elides;
    update();
}

int TokenLabel::heightForWidth(int width) const
{
    if (!holdsWordsTogether())
        return QLabel::heightForWidth(width);
    // As QLabel measures wrapped plain text, for the text as drawn.
    const QMargins around = contentsMargins();
    // With a width of 200, a margin of 4 and contents margins of 1, the text gets 200 - 8 - 2 =
    // 190 px. If it is 32 px high at that width, the result is 32 + 8 + 2 = 42, or minimumHeight()
    // when that is larger.
    const int textWidth = width - 2 * margin() - around.left() - around.right();
    const QRect bounds =
        fontMetrics().boundingRect(0, 0, textWidth, 2000, int(alignment()) | Qt::TextWordWrap, shownText());
    return std::max(bounds.height() + 2 * margin() + around.top() + around.bottom(), minimumHeight());
}

bool TokenLabel::holdsWordsTogether() const
{
    return wordWrap() && !(textInteractionFlags() &
                           (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable));
}

QString TokenLabel::shownText() const
{
    if (holdsWordsTogether())
        return withWordsHeldTogether(text());
    if (!m_elides || wordWrap())
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void TokenLabel::paintEvent(QPaintEvent* event)
{
    if (holdsWordsTogether()) {
        // Drawn as QLabel draws wrapped plain text, with the words held together.
        QPainter painter(this);
        drawFrame(&painter);
        const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap;
        style()->drawItemText(&painter, contentsRect().adjusted(margin(), margin(), -margin(), -margin()),
                              flags, palette(), isEnabled(), shownText(), foregroundRole());
        return;
    }
    // With text selected the painting goes to QLabel, which draws the selection over the full
    // text.
    if (!m_elides || wordWrap() || hasSelectedText()) {
        QLabel::paintEvent(event);
        return;
    }
    // Drawn as QLabel draws plain text, but elided: a clipped last letter read as another word.
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

void TokenLabel::changeEvent(QEvent* event)
{
    // A palette handed down anew (the application's, a new parent's) gets the token's colour again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        refreshColor();
    QLabel::changeEvent(event);
}

void TokenLabel::showEvent(QShowEvent* event)
{
    refreshColor();
    QLabel::showEvent(event);
}

void TokenLabel::refreshColor()
{
    if (m_refreshing)
        return;
    // setPalette() below sends a PaletteChange that comes back here through changeEvent(); the
    // flag stops that second round.
    m_refreshing = true;
    const QColor c = Palette::color(m_token);
    QPalette p = palette();
    if (p.color(QPalette::WindowText) != c || p.color(QPalette::Text) != c) {
        // Set in all three groups, so that the label keeps the token's colour when it is disabled
        // or its window inactive.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            p.setColor(g, QPalette::WindowText, c);
            p.setColor(g, QPalette::Text, c);
        }
        setPalette(p);
    }
    m_refreshing = false;
}

SymbolView::SymbolView(const QString& name, Palette::Token token, int size, QWidget* parent)
    : QWidget(parent), m_name(name), m_token(token), m_size(size)
{
    setFixedSize(size, size);
    // No colour is stored, so a repaint is enough to pick up the new one.
    connect(&Theme::instance(), &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void SymbolView::setSymbol(const QString& name)
{
    m_name = name;
    update();
}

void SymbolView::setToken(Palette::Token token)
{
    m_token = token;
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    Icons::paint(p, QRectF(rect()), m_name, Palette::color(m_token));
}

} // namespace Corvelle::DS
