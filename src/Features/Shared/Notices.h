#pragma once

#include "Features/Shared/Spacing.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace Corvelle::DS {

class DSIconButton;
class SymbolView;
class TokenLabel;

// A section title in caption type and textTertiary, followed by an optional trailing widget. The row
// adds no stretch: a caller that wants the trailing widget at the far end puts the stretch in it.
class DSSectionHeader : public QWidget
{
    Q_OBJECT
public:
    // The title is named sectionHeaderTitle.
    explicit DSSectionHeader(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);

private:
    TokenLabel* m_title;
};

// Symbol, title and optional message centred in all the space offered, with 24 px of padding. They are
// named emptyStateSymbol, emptyStateTitle and emptyStateMessage (absent without a message).
class DSEmptyState : public QWidget
{
    Q_OBJECT
public:
    DSEmptyState(const QString& systemImage, const QString& title, const std::optional<QString>& message,
                 QWidget* parent = nullptr);

private:
    SymbolView* m_symbol;
    TokenLabel* m_title;
    TokenLabel* m_message = nullptr;
};

// The banner that reports an outcome: success or error icon, selectable wrapping text and a close
// button, in a raised box at most 640 px wide with a soft shadow, 24 px in from each side. The close
// button runs `dismiss` and emits dismissed(); `dismiss` may lead to the notice's removal, which must then
// go through deleteLater(). Its parts are named noticeBox, noticeIcon, noticeText and noticeCloseButton.
class DSNotice : public QWidget
{
    Q_OBJECT
public:
    DSNotice(const QString& text, bool isError, std::function<void()> dismiss = {},
             QWidget* parent = nullptr);

    static constexpr int maximumBoxWidth = 640;
    static constexpr int sideMargin = Space::page;

Q_SIGNALS:
    void dismissed();

private:
    std::function<void()> m_dismiss;
    QWidget* m_box;
    SymbolView* m_icon;
    TokenLabel* m_text;
    DSIconButton* m_close;
};

} // namespace Corvelle::DS
