#pragma once

#include <QObject>
#include <QPointer>

namespace Corvelle {

class MailClassificationService;
class MailIntegrationService;
class PreferencesStore;
class ReplyService;

// What the assistant's operations reach of the application state: Mail, the classification and reply
// services and the preferences (the AI settings and the categories with their remembered folders).
// The application state owns them and hands this record to each operation the assistant page starts;
// the model keeps no reference to the state between operations.
//
// Lifetime: the pointers are valid while `owner` (the application state) exists. An operation copies
// the record and checks `owner` after every suspension before it touches any of them.
struct AssistantContext
{
    QPointer<QObject> owner;
    MailIntegrationService* mail = nullptr;
    const MailClassificationService* classifier = nullptr;
    const ReplyService* replies = nullptr;
    PreferencesStore* preferences = nullptr;

    bool isAlive() const { return !owner.isNull(); }
};

} // namespace Corvelle
