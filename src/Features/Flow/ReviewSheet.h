#pragma once

#include <QDialog>
#include <QPointer>

class QBoxLayout;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

namespace Corvelle {

namespace DS {
class DSButton;
class Disclosure;
class DottedUnderlineLabel;
class SimulatedBadge;
class TokenLabel;
} // namespace DS

class FlowModel;

// The sheet in which the user goes through a batch of reply proposals: the list of proposals and of
// the messages left out, the batch's counts, and the editor of the current proposal with "Passer" and
// "Valider". It keeps no state of its own: every change goes through the flow model's review loop,
// and it follows the model's proposals, index and items as they change (a text arriving from the
// model replaces the progress row without any action of the user).
//
// Size: 820 × 600 where its window leaves room for it; in a smaller window, down to the window's
// minimum, the room the sheet host leaves (SheetHost::sizeWithin), so nothing scrolls sideways. There
// the proposal list and the blocks above the editor's footer give up height (the blocks scroll when
// they must) while the footer with "Passer" and "Valider" stays in view.
//
// Keys: Escape closes ("Fermer"); Ctrl+Return validates while "Valider" is enabled; Return alone
// types a line break in the editor and does nothing elsewhere (no default button). Closing by any
// means only ends the sheet; the workspace then sets the model's review off.
class ReviewSheet : public QDialog
{
    Q_OBJECT
public:
    // The reply editor is named replyEditor, the buttons closeReview, skipProposal and validateProposal.
    explicit ReviewSheet(FlowModel* flow, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QSize preferredSize() { return QSize(820, 600); }

    // The blocks of the sheet, top to bottom, and the wiring of its controls and of the model.
    void buildHeader(QBoxLayout* column);
    void buildSummary(QBoxLayout* column);
    void buildBody(QBoxLayout* column);
    void buildEditorPage();
    void buildGenerating(QBoxLayout* editor);
    void buildFailure(QBoxLayout* editor);
    void buildReviewBlock(QBoxLayout* editor);
    void buildFooter(QBoxLayout* page);
    void connectActions();
    void fitToWindow();

    void refresh();
    void refreshEditor();
    void validate();

    QPointer<FlowModel> m_flow;
    // The window the sheet was built over: the host frames it there, and the sheet follows its size.
    QPointer<QWidget> m_window;
    bool m_syncing = false;

    DS::TokenLabel* m_title = nullptr;
    DS::SimulatedBadge* m_badge = nullptr;
    DS::DSButton* m_close = nullptr;
    DS::TokenLabel* m_ready = nullptr;
    DS::TokenLabel* m_remaining = nullptr;
    DS::TokenLabel* m_skipped = nullptr;
    DS::TokenLabel* m_failed = nullptr;
    DS::TokenLabel* m_excluded = nullptr;
    DS::TokenLabel* m_batchState = nullptr;

    QStackedWidget* m_editorArea = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_emptyWithNote = nullptr;
    QWidget* m_editorPage = nullptr;
    DS::TokenLabel* m_recipient = nullptr;
    DS::TokenLabel* m_subject = nullptr;
    DS::Disclosure* m_disclosure = nullptr;
    DS::TokenLabel* m_original = nullptr;
    QScrollArea* m_originalScroll = nullptr; // holds m_original
    QWidget* m_generating = nullptr;
    QWidget* m_failure = nullptr;
    DS::DottedUnderlineLabel* m_failureReason = nullptr;
    QWidget* m_failedBox = nullptr;
    QPlainTextEdit* m_failedText = nullptr;
    QWidget* m_review = nullptr;
    DS::DottedUnderlineLabel* m_uncertainty = nullptr;
    QWidget* m_editorBox = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    DS::DottedUnderlineLabel* m_stale = nullptr;
    DS::DottedUnderlineLabel* m_placeholders = nullptr;
    QWidget* m_footer = nullptr;
    DS::TokenLabel* m_note = nullptr;
    DS::DSButton* m_skip = nullptr;
    DS::DSButton* m_validate = nullptr;
};

} // namespace Corvelle
