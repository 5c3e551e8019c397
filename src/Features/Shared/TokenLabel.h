#pragma once

#include "Features/Shared/Palette.h"

#include <QLabel>

namespace Corvelle::DS {

// A plain-text label whose colour is a palette token, re-resolved whenever the appearance of its
// window changes. Never interprets its text as rich text.
class TokenLabel : public QLabel
{
    Q_OBJECT
public:
    TokenLabel(const QString& text, Palette::Token token, const QFont& font, QWidget* parent = nullptr);

    Palette::Token token() const { return m_token; }
    void setToken(Palette::Token token);

    // A wrapping label asks for one line at least; its real height comes from heightForWidth().
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshColor();

    Palette::Token m_token;
    bool m_refreshing = false;
};

// Gives a wrapping label a size policy and keeps its height-for-width flag: a plain setSizePolicy()
// clears the flag QLabel sets for wrapped text, and the layout then sizes the label by its size hint
// (the height of a narrow column), leaving its text centred in a box taller than it needs.
void setWrappingSizePolicy(QLabel* label, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);

// A symbol drawn at a fixed size in a token colour.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    SymbolView(const QString& name, Palette::Token token, int size, QWidget* parent = nullptr);
    QString symbol() const { return m_name; }
    void setSymbol(const QString& name);
    Palette::Token token() const { return m_token; }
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
