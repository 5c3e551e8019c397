#pragma once

#include "Features/Assistant/AssistantContext.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QStackedWidget;

namespace Corvelle {

class AssistantModel;
class ClassificationSection;
class MessageHeader;
class ReplySection;

namespace DS {
class NoticeHost;
class PageColumn;
class TokenLabel;
} // namespace DS

// The assistant's page without a message: what it does, the button that reads the message selected in
// Mail (`read`), and what stays on this computer. Laid out as a tool column. The title is named
// emptyTitle, the button readSelection.
class AssistantEmpty final : public QWidget
{
    Q_OBJECT
public:
    explicit AssistantEmpty(std::function<void()> read, QWidget* parent = nullptr);
};

// The page of the main window's assistant destination. Without a message it shows AssistantEmpty;
// with one, a scrolling column of the message header, the classification section and the reply
// section, then the line describing the last model call. The model's notice floats at the bottom.
// Holds nothing of its own: everything comes from the model, which may keep working after the page
// is gone. The column is named assistantColumn, the banner assistantNotice.
class AssistantView final : public QWidget
{
    Q_OBJECT
public:
    AssistantView(AssistantModel* model, AssistantContext context, QWidget* parent = nullptr);

private:
    void refreshPage();
    void refreshNotice();
    void refreshUsage();

    QPointer<AssistantModel> m_model;
    AssistantContext m_context;
    QStackedWidget* m_pages = nullptr;
    AssistantEmpty* m_empty = nullptr;
    DS::PageColumn* m_column = nullptr;
    MessageHeader* m_header = nullptr;
    ClassificationSection* m_classification = nullptr;
    ReplySection* m_reply = nullptr;
    DS::TokenLabel* m_usage = nullptr;
    DS::NoticeHost* m_notices = nullptr;
    // Keeps a page read to its end at its end while the room under it grows for a banner.
    QMetaObject::Connection m_keepEnd;
};

} // namespace Corvelle
