#pragma once

#include "Features/Assistant/AssistantContext.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QHBoxLayout;
class QMenu;
class QVBoxLayout;

namespace Corvelle {

class AssistantModel;

namespace AssistantViews {
class GrowingTextEdit;
} // namespace AssistantViews

namespace DS {
class DSMenuButton;
class DottedUnderlineLabel;
class TokenLabel;
} // namespace DS

// The third section of the assistant page: drafts a reply in the chosen tone under the standing writing
// instructions, lets the user edit and retouch it, reviews its bracketed placeholders, and hands it to
// the clipboard or to Mail. Reads and writes the model and the AI settings; keeps nothing of its own.
class ReplySection final : public QWidget
{
    Q_OBJECT
public:
    // The buttons are named draftReply and cancelWriting, the row shown while the model writes
    // writingBusy, the draft's editor draftEditor and its placeholders' warning bracketsWarning.
    ReplySection(AssistantModel* model, AssistantContext context, QWidget* parent = nullptr);

private:
    void buildHeader(QVBoxLayout* layout);
    void buildNotices(QVBoxLayout* layout);
    void buildInstructions(QVBoxLayout* layout);
    QWidget* buildDraftBlock();
    QWidget* buildBracketsWarning();
    QHBoxLayout* buildDraftActions();
    void connectControls();
    void connectModels();

    void refresh();
    void refreshDraft();
    void refreshTone();

    QPointer<AssistantModel> m_model;
    AssistantContext m_context;
    DS::DSMenuButton* m_tone = nullptr;
    QWidget* m_busy = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_draftButton = nullptr;
    QAbstractButton* m_regenerate = nullptr;
    DS::DottedUnderlineLabel* m_noReply = nullptr;
    QWidget* m_noAction = nullptr;
    AssistantViews::GrowingTextEdit* m_instructions = nullptr;
    QWidget* m_block = nullptr;
    AssistantViews::GrowingTextEdit* m_editor = nullptr;
    QWidget* m_bracketsBlock = nullptr;
    DS::DottedUnderlineLabel* m_brackets = nullptr;
    QCheckBox* m_bracketsBox = nullptr;
    DS::DSMenuButton* m_retouch = nullptr;
    QCheckBox* m_replyAll = nullptr;
    QAbstractButton* m_copy = nullptr;
    QAbstractButton* m_create = nullptr;
};

} // namespace Corvelle
