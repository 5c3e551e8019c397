#pragma once

#include "Features/Flow/FlowContext.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace Corvelle {

namespace DS {
class ProgressBar;
class ActivityIndicator;
class DSButton;
class DottedUnderlineLabel;
class TokenLabel;
} // namespace DS

class AnalysisModel;
class FlowModel;
class MailReadModel;

// The strip at the top of the message list: the progress of a folder read (with "Annuler"), its
// failure (with "Réessayer"), or, while a Mail folder feeds the flow, the folder's summary, the state
// of the batch analysis and the buttons that start ("Analyser…") or stop ("Arrêter") it and read the
// folder again ("Relire"). On the demonstration with no read running or failed it is hidden and takes
// no room. Every text is recomputed from the models whenever one of them changes.
//
// Main thread only. The models must outlive the bar or be destroyed with it; the actions are called
// as given (`context` builds the FlowContext that the analysis preparation receives).
class MailReadStatusBar : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        std::function<FlowContext()> context;
        std::function<void()> reread;       // reads the folder the flow shows again
        std::function<void()> openSettings; // opens the settings panel
    };

    // The buttons are named cancelRead, reread, retryRead, analyse, stopAnalysis and openSettings.
    MailReadStatusBar(FlowModel* flow, MailReadModel* reading, AnalysisModel* analysis, Actions actions,
                      QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildReadingStrip();
    QWidget* buildFailureRow();
    void buildSummary(QVBoxLayout* column);
    void buildSetupRow();
    void buildAnalysisRow();
    void connectControls();
    void connectModels();

    void refresh();

    QPointer<FlowModel> m_flow;
    QPointer<MailReadModel> m_reading;
    QPointer<AnalysisModel> m_analysis;
    Actions m_actions;

    QWidget* m_readingStrip = nullptr;
    DS::TokenLabel* m_readingText = nullptr;
    DS::DSButton* m_cancel = nullptr;
    DS::ProgressBar* m_progress = nullptr;

    QWidget* m_failureRow = nullptr;
    DS::DottedUnderlineLabel* m_failureText = nullptr;
    DS::DSButton* m_retry = nullptr;

    QWidget* m_summary = nullptr;
    DS::TokenLabel* m_account = nullptr;
    DS::TokenLabel* m_folder = nullptr;
    DS::DottedUnderlineLabel* m_summaryLine = nullptr;
    QWidget* m_setupRow = nullptr;
    DS::DottedUnderlineLabel* m_setupError = nullptr;
    DS::DSButton* m_settings = nullptr;
    QWidget* m_analysisRow = nullptr;
    DS::ActivityIndicator* m_spinner = nullptr;
    DS::TokenLabel* m_analysisText = nullptr;
    DS::DSButton* m_stop = nullptr;
    DS::DSButton* m_analyse = nullptr;
    DS::DSButton* m_reread = nullptr;
};

} // namespace Corvelle
