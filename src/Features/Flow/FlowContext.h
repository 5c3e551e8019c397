#pragma once

#include <QObject>
#include <QPointer>

namespace Corvelle {

class AIService;
class AnalysisCache;
class AnalysisModel;
class FlowModel;
class MailCleanupService;
class MailIntegrationService;
class MailReadModel;
class MailReadingService;
class PreferencesStore;
class ReplyService;

// What the flow's operations reach of the application state. The application state owns every
// service and model named here and hands this record to the operations it starts (a folder read, a
// batch analysis, reply drafting); the models keep no reference to the state between operations.
//
// Lifetime: the pointers are valid while `owner` (the application state) exists. An asynchronous
// operation copies the record and, after every suspension, checks `owner` before touching any of
// them: the state may be destroyed while a read, an analysis or a drafting run is in flight.
struct FlowContext
{
    QPointer<QObject> owner;
    AIService* ai = nullptr;
    MailIntegrationService* mail = nullptr;
    ReplyService* replies = nullptr;
    MailCleanupService* cleanup = nullptr;
    MailReadingService* reader = nullptr;
    PreferencesStore* preferences = nullptr;
    AnalysisCache* analysisCache = nullptr;
    FlowModel* flowModel = nullptr;
    AnalysisModel* analysisModel = nullptr;
    MailReadModel* mailReadModel = nullptr;

    bool isAlive() const { return !owner.isNull(); }
};

} // namespace Corvelle
