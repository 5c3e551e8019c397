#pragma once

#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowContext.h"

#include <QDialog>
#include <QPointer>
#include <functional>

namespace Corvelle {

namespace DS {
class DSButton;
class TokenLabel;
} // namespace DS

// Asks the user's consent before a batch analysis sends anything to a model provider: how many
// messages, which provider, which data, that nothing changes in Mail, and the daily-limit note when
// the limit cut the batch. "Annuler" (or Escape) drops the request and sends nothing; the primary
// button starts the run. Return does nothing: no button is a default button. No cost is shown.
//
// Main thread only. The sheet holds the request it was opened for; dropping it clears the model's
// request only while that is still the same one.
class AnalysisConsentSheet : public QDialog
{
    Q_OBJECT
public:
    // The buttons are named consentCancel and consentStart.
    AnalysisConsentSheet(AnalysisModel* analysis, AnalysisModel::Request request,
                         std::function<FlowContext()> context, QWidget* parent = nullptr);

    // Presents the sheet over `host`'s window (DS::SheetBinding) while the model holds a request:
    // opened when a request appears, closed when it goes (or replaced when another one comes).
    static void attach(AnalysisModel* analysis, std::function<FlowContext()> context, QWidget* host);

private:
    const AnalysisModel::Request& request() const { return m_request; }
    void decline();

    QPointer<AnalysisModel> m_analysis;
    AnalysisModel::Request m_request;
    std::function<FlowContext()> m_context;
    DS::DSButton* m_cancel = nullptr;
    DS::DSButton* m_start = nullptr;
    bool m_started = false;
};

} // namespace Corvelle
