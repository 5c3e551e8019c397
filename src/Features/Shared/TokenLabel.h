#pragma once

#include "Features/Shared/Palette.h"

#include <QLabel>

namespace Corvelle::DS {

// A plain-text label whose colour is a palette token, re-resolved whenever the appearance of its
// window changes. Never interprets its text as rich text.
//
// Wrapped (and not selectable), it never ends a line after "«", starts one with "»", cuts a number
// ("1 000") or parts a number from its "$": those spaces are laid out as no-break spaces. Its text
// stays as given; only where its lines break changes.
class TokenLabel : public QLabel
{
    Q_OBJECT
public:
    TokenLabel(const QString& text, Palette::Token token, const QFont& font, QWidget* parent = nullptr);

    void setToken(Palette::Token token);

    // A wrapping label asks for one line at least; its real height comes from heightForWidth().
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

    // One line elided at the label's own right edge ("…") when it is narrower than its text.
    void setElides(bool elides);
    // The text as drawn at the current width: cut with "…" when it elides; wrapped, with the spaces
    // that hold words together as no-break spaces.
    QString shownText() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshColor();
    // Wrapped text drawn by the label itself (a selectable one is drawn by Qt's text control).
    bool holdsWordsTogether() const;

    Palette::Token m_token;
    bool m_refreshing = false;
    bool m_elides = false;
};

// Gives a wrapping label a size policy and keeps its height-for-width flag: a plain setSizePolicy()
// clears the flag QLabel sets for wrapped text, and the layout then sizes the label by its size hint
// (the height of a narrow column), leaving its text centred in a box taller than it needs.
void setWrappingSizePolicy(QLabel* label, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);

// What a label made by label() does beyond showing its text in a token colour and a font.
enum class LabelTrait
{
    // Wraps its words, its text at the top left, its height taken for its width. Its minimum height
    // is one line, so that a scroll view around it never sizes its page by the text laid out narrow.
    wraps = 0x1,
    // The user may select its text with the mouse; the pointer is an I-beam over it.
    selectable = 0x2,
    // As `selectable`, and from the keyboard once it has the focus.
    keyboardSelectable = 0x4,
    // One line that is elided at its own edge ("…") rather than widening its column: names and
    // addresses that are data.
    cut = 0x8,
};
Q_DECLARE_FLAGS(LabelTraits, LabelTrait)
Q_DECLARE_OPERATORS_FOR_FLAGS(LabelTraits)

// The one way the screens make a text label: plain text in `token`'s colour, in `font`, with `traits`.
TokenLabel* label(const QString& text, Palette::Token token, const QFont& font, LabelTraits traits = {},
                  QWidget* parent = nullptr);

// A symbol drawn at a fixed size in a token colour.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString& name, Palette::Token token, int size, QWidget* parent = nullptr);
    void setSymbol(const QString& name);
    void setToken(Palette::Token token);
    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    Palette::Token m_token;
    int m_size;
};

} // namespace Corvelle::DS
