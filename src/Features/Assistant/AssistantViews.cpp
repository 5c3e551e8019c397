/*
 * Provides an editor that sets its own height, a hand-painted checkbox and a busy row with a
 * cancel button. In the editor, a change of the document's layout leads through sizeHint to
 * contentHeight, whose result becomes the widget's fixed height; palette and enabled changes lead
 * to applyColors instead. The checkbox keeps QCheckBox's state and signals and replaces its
 * measuring, hit area and painting.
 */
#include "Features/Assistant/AssistantViews.h"

#include "Features/Shared/ActionText.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/ButtonStyle.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace Corvelle::AssistantViews {

using DS::Palette::Token;

GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, int minimumHeight, QWidget* parent)
    : QPlainTextEdit(parent), m_minLines(minLines), m_maxLines(maxLines), m_minimumHeight(minimumHeight)
{
    setFrameShape(QFrame::NoFrame);
    setFont(DS::Font::body());
    setBackgroundVisible(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // Tab moves the focus to the next control instead of inserting a tab character.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without an upper bound the field grows to show every line, so it has nothing to scroll.
    setVerticalScrollBarPolicy(m_maxLines > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    applyColors();
    connect(this, &QPlainTextEdit::blockCountChanged, this, &QWidget::updateGeometry);
    // Wrapping can add lines without adding a paragraph, so the block count alone would miss some
    // height changes.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { setFixedHeight(sizeHint().height()); });
    // Called from the constructor, sizeHint resolves to this class's version even when a subclass
    // overrides it.
    setFixedHeight(sizeHint().height());
}

int GrowingTextEdit::contentHeight() const
{
    const qreal line = QFontMetricsF(font()).lineSpacing();
    // The laid-out lines, wrapped ones included.
    int lines = 0;
    // A block that has no layout yet reports no lines and is counted as one.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::max(lines, m_minLines);
    if (m_maxLines > 0)
        lines = std::min(lines, m_maxLines);
    // The pixel minimum is applied last and wins over the line limits. Three lines spaced at 16.5
    // px make 49.5, rounded up to 50, plus 2: 52 px, unless the minimum is larger.
    return std::max(m_minimumHeight, int(std::ceil(lines * line)) + 2);
}

QSize GrowingTextEdit::sizeHint() const
{
    return QSize(QPlainTextEdit::sizeHint().width(), contentHeight());
}

QSize GrowingTextEdit::minimumSizeHint() const
{
    return QSize(40, contentHeight());
}

void GrowingTextEdit::showText(const QString& text)
{
    // setPlainText would reset the cursor and the undo history, so an identical text must not
    // reach it.
    if (toPlainText() == text)
        return;
    // This silences blockCountChanged as well as textChanged, so the height is set explicitly at
    // the end.
    const QSignalBlocker block(this);
    setPlainText(text);
    moveCursor(QTextCursor::End);
    setFixedHeight(sizeHint().height());
}

void GrowingTextEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    // The text colour depends on the enabled state, hence the second event type.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        applyColors();
}

void GrowingTextEdit::applyColors()
{
    QPalette pal = palette();
    const QColor text = DS::Palette::color(isEnabled() ? Token::text : Token::textSecondary);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::PlaceholderText, DS::Palette::color(Token::textTertiary));
    pal.setColor(QPalette::Base, Qt::transparent);
    // Setting the palette sends another PaletteChange: only act when a colour really differs.
    if (pal != palette())
        setPalette(pal);
}

namespace {

// A checkbox drawn from the tokens, so that it reads in both appearances: a rounded square with a
// lineStrong border, filled with the accent and ticked when checked, then its text on one line.
class TokenCheckBox : public QCheckBox
{
public:
    TokenCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
    {
        setFont(DS::Font::secondary());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Must match paintEvent, which starts the text at kBox + kGap and draws the same
        // shownActionText: a text 100 px wide asks for 14 + 6 + 100 + 2 = 122 px.
        return QSize(kBox + kGap + metrics.horizontalAdvance(DS::shownActionText(text())) + 2,
                     std::max(kBox + 4, metrics.height()));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The whole widget takes clicks, since the text is painted at a position the style's own hit
    // area knows nothing about.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal opacity = isEnabled() ? 1.0 : 0.45;
        p.setOpacity(opacity);
        // The half-pixel offset centres the 1-px border on whole pixels: at a height of 18 the
        // square starts at (0.5, 2.5) and measures 13 px, so its stroke covers 14.
        const QRectF box(0.5, (height() - kBox) / 2.0 + 0.5, kBox - 1, kBox - 1);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(DS::Palette::color(Token::accent));
            p.drawRoundedRect(box, 3, 3);
            DS::Icons::paint(p, box.adjusted(2, 2, -2, -2), QStringLiteral("checkmark"),
                             DS::Palette::color(Token::onAccent));
        } else {
            p.setPen(QPen(DS::Palette::color(Token::lineStrong), 1));
            p.setBrush(DS::Palette::color(Token::raised));
            p.drawRoundedRect(box, 3, 3);
        }
        if (hasFocus() && DS::showsFocusRing(this)) {
            p.setPen(QPen(DS::Palette::color(Token::accent), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 4, 4);
        }
        p.setPen(DS::Palette::color(Token::text));
        p.setFont(font());
        p.drawText(QRectF(kBox + kGap, 0, width() - kBox - kGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   DS::shownActionText(text()));
    }

private:
    static constexpr int kBox = 14;
    static constexpr int kGap = 6;
};

} // namespace

QCheckBox* checkBox(const QString& text, QWidget* parent)
{
    return new TokenCheckBox(text, parent);
}

// `cancel` must not be null, as it is written unconditionally. The button has no action until the
// caller connects one.
DS::BusyRow* busyRow(const QString& text, QAbstractButton** cancel, QWidget* parent)
{
    auto* row = new DS::BusyRow(text, Token::textSecondary, DS::Font::secondary(), parent);
    auto* button = new DS::DSButton(QCoreApplication::translate("Corvelle::AssistantViews", "Annuler"),
                                    DS::DSButtonStyle{DS::DSButtonKind::ghost, true}, row);
    row->addControl(button);
    *cancel = button;
    return row;
}

} // namespace Corvelle::AssistantViews
