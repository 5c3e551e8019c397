#pragma once

#include "Features/Flow/FlowActions.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QUndoStack;

namespace Corvelle {

namespace DS {
class SheetBinding;
} // namespace DS

class FlowModel;
class MessageListView;
class PreferencesStore;

// The 1-px line between the message list and the reader, with a 9-px invisible handle centred on it
// that takes hover (the resize cursor) and drags. A drag starts once the pointer has moved 1 px; each
// change reports the width at the drag's start plus the translation, clamped to the range; the end of
// a drag that moved reports once. Hidden from accessibility.
class PaneDivider : public QWidget
{
    Q_OBJECT
public:
    static constexpr int handleWidth = 9;

    explicit PaneDivider(QWidget* parent = nullptr);

    // The current width of the column to the left and the widths a drag may produce.
    void setWidth(double width) { m_width = width; }
    void setRange(double lower, double upper);

Q_SIGNALS:
    void changed(double width);
    void ended();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double m_width = 0;
    double m_lower = 0;
    double m_upper = 0;
    std::optional<double> m_pressX;
    std::optional<double> m_start;
};

// The time-slot prompt of a slot-proposing reply request: a field pre-filled with the slots last
// validated, "Annuler" (also Escape) and "Préparer". Neither button is a default button.
class SlotPromptDialog : public QDialog
{
    Q_OBJECT
public:
    SlotPromptDialog(const QString& slotText, QWidget* parent = nullptr);
    QString slotText() const;

private:
    QLineEdit* m_field;
};

// The flow's screen: the message list at a width the user drags, the divider, and the reader taking
// the rest. It owns the flow's two actions (request and move, handed to the list, the rows, the bulk
// bar and the reader), asks for time slots before a slot-proposing batch, registers one undo step per
// state change that changed something, and presents the review sheet while the flow model reviews.
//
// Services come through the constructor: the flow model, the preferences (the list width), and the
// window's undo stack (may be null: changes then cannot be undone). Sheets and panes built elsewhere
// are handed in through Parts, so the window wires them in one place.
class FlowWorkspaceView : public QWidget
{
    Q_OBJECT
public:
    struct Parts
    {
        // Builds the review sheet over the flow model; the workspace opens it while the model
        // reviews and ends the review when it finishes. Unset: no sheet is shown.
        std::function<QDialog*(QWidget* parent)> makeReviewSheet;
        // Builds the reading and analysis status bar shown above the list; unset: none.
        std::function<QWidget*(QWidget* parent)> makeStatusBar;
        // Builds the reader over the workspace's actions; unset: the flow's ReaderPane.
        std::function<QWidget*(const FlowActions& actions, QWidget* parent)> makeReader;
    };

    // The list is named messageList, the reader reader and the divider paneDivider; the actions go to
    // the flow's controls through the list (MessageListView::actions()).
    FlowWorkspaceView(FlowModel* flow, PreferencesStore* preferences, QUndoStack* undo, Parts parts = {},
                      QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Replies of `intent` for one message or, without an id, for the ticked visible messages; a
    // slot-proposing request opens the time-slot prompt first.
    void request(ReplyIntent intent, const std::optional<QString>& single);
    // The second half of a request, from request() or the prompt's "Préparer".
    void run(ReplyIntent intent, const std::optional<QString>& slotText);
    // Moves the messages and registers an undo step ("Marquer traité" for done, else "Changer d'état").
    void move(const QStringList& ids, WorkState state);
    void layOut();

    QPointer<FlowModel> m_flow;
    QPointer<PreferencesStore> m_preferences;
    QPointer<QUndoStack> m_undo;
    Parts m_parts;
    FlowActions m_actions;
    MessageListView* m_list = nullptr;
    PaneDivider* m_divider = nullptr;
    QWidget* m_reader = nullptr;
    std::optional<QString> m_pendingSingleID;
    QString m_slotsDraft;
    std::optional<double> m_dragWidth;
    QPointer<SlotPromptDialog> m_slotPrompt;
    DS::SheetBinding* m_review = nullptr; // the review sheet, open while the flow model reviews
};

} // namespace Corvelle
