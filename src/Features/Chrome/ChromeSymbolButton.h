#pragma once

#include "Features/Shared/Palette.h"

#include <QAbstractButton>
#include <optional>

namespace Corvelle {

// True while the widget's window is not the active one: the sidebar-coloured chrome then switches
// to its inactive colours.
bool chromeIsInactive(const QWidget* widget);
// Whether `event` says that the activation of the widget's window changed, so that chrome drawn by
// chromeIsInactive() must be drawn again. Qt sends ActivationChange to the window alone; the visible
// widgets inside it get WindowActivate or WindowDeactivate.
bool chromeActivationChanged(const QEvent* event);

// A plain button that shows one symbol centred in a fixed frame, the whole frame taking clicks: the
// sidebar toggle, the footer's gear, the search field's clear button. Callers set its tooltip and
// accessibility name.
class ChromeSymbolButton : public QAbstractButton
{
    Q_OBJECT
public:
    // `inactiveToken` is used while the window is inactive; without it the colour never changes.
    ChromeSymbolButton(const QString& symbol, int symbolSize, QSize frame, DS::Palette::Token token,
                       std::optional<DS::Palette::Token> inactiveToken = std::nullopt,
                       QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The colour the symbol is drawn in now.
    DS::Palette::Token currentToken() const;

    QString m_symbol;
    int m_symbolSize;
    QSize m_frame;
    DS::Palette::Token m_token;
    std::optional<DS::Palette::Token> m_inactiveToken;
};

} // namespace Corvelle
