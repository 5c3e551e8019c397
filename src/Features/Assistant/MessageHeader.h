#pragma once

#include "Features/Assistant/AssistantContext.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace Corvelle {

class AssistantModel;

namespace DS {
class DottedUnderlineLabel;
class TokenLabel;
} // namespace DS

// The first section of the assistant page: read the selection again or close the message, the
// subject, sender and where the message comes from, the Reply-To warning, the text as read behind a
// disclosure, and what is sent to the model provider. Shows the model's current message; keeps nothing
// but the disclosure's state.
class MessageHeader final : public QWidget
{
    Q_OBJECT
public:
    // The buttons are named readAgain and closeMessage, the disclosure originalMessage, the Reply-To
    // warning (hidden while Mail would answer the sender) replyToWarning.
    MessageHeader(AssistantModel* model, AssistantContext context, QWidget* parent = nullptr);

private:
    void refresh();
    void refreshState();

    QPointer<AssistantModel> m_model;
    AssistantContext m_context;
    QAbstractButton* m_read = nullptr;
    QAbstractButton* m_close = nullptr;
    QWidget* m_identity = nullptr;
    DS::TokenLabel* m_subject = nullptr;
    DS::TokenLabel* m_sender = nullptr;
    DS::TokenLabel* m_meta = nullptr;
    DS::DottedUnderlineLabel* m_replyTo = nullptr;
    QAbstractButton* m_disclosure = nullptr;
    DS::TokenLabel* m_body = nullptr;
};

} // namespace Corvelle
