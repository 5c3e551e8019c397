#pragma once

#include "Features/Flow/FlowActions.h"

#include <QPointer>
#include <QWidget>

namespace Corvelle {

namespace DS {
class DSSplitButton;
class TokenLabel;
} // namespace DS

class FlowModel;

// The floating bar over the bottom of the message list while visible messages are ticked: the count,
// "Rédiger avec l'IA" with the reply types behind its chevron, the state menu "Classer", the more
// menu and the untick button. It acts on FlowModel::checkedVisible() through the workspace's actions.
// Of its two layouts the wide one ("bulkWide") is shown whenever it fits the bar's width, else the
// compact one ("bulkCompact"); both name their controls alike.
class BulkBar : public QWidget
{
    Q_OBJECT
public:
    BulkBar(FlowModel* flow, FlowActions actions, QWidget* parent = nullptr);

    static constexpr int barHeight = 40;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout
    {
        QWidget* row = nullptr;
        DS::TokenLabel* count = nullptr;
        DS::DSSplitButton* reply = nullptr;
    };
    Layout buildLayout(bool wide);
    void refresh();
    void chooseLayout();
    QStringList tickedIds() const;

    QPointer<FlowModel> m_flow;
    FlowActions m_actions;
    Layout m_wide;
    Layout m_compact;
};

// The bar's drop shadow, painted under it by a sibling that takes no mouse events.
class BulkBarShadow : public QWidget
{
    Q_OBJECT
public:
    explicit BulkBarShadow(QWidget* parent = nullptr);
    static constexpr int margin = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Corvelle
