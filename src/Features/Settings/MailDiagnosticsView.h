#pragma once

#include "Features/Settings/MailDiagnosticsModel.h"
#include "Features/Shared/ScrollingPage.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QVBoxLayout;

namespace Corvelle {

namespace DS {
class DSButton;
class TokenLabel;
} // namespace DS

// The diagnostics pane of the settings panel: the Mail automation test tool. One grouped form whose
// buttons each run one Mail operation for real (accounts, reading the selection, moving it, a test
// reply draft) and journal the outcome, plus the timing of the folder listings. Its state is its
// model's, handed in by whoever opens the pane (which must outlive it); a timing under way goes on
// without the pane.
class MailDiagnosticsView final : public DS::ScrollingPage
{
    Q_OBJECT

public:
    explicit MailDiagnosticsView(MailDiagnosticsModel* model, QWidget* parent = nullptr);

private:
    void buildWarning();
    void buildAccounts();
    void buildTiming();
    void buildReading();
    void buildMove();
    void buildDraft();
    void buildJournal();
    void connectModel();

    void refreshAccounts();
    void refreshMessage();
    void refreshDestinations();
    void refreshMeasure();
    void addJournalLine();

    MailDiagnosticsModel* m_model;
    QVBoxLayout* m_accountRows = nullptr;
    QVBoxLayout* m_messageRows = nullptr;
    QComboBox* m_destination = nullptr;
    DS::DSButton* m_move = nullptr;
    DS::DSButton* m_draft = nullptr;
    DS::DSButton* m_measure = nullptr;
    DS::TokenLabel* m_benchmark = nullptr;
    QPlainTextEdit* m_reply = nullptr;
    QCheckBox* m_replyAll = nullptr;
    QWidget* m_journal = nullptr;
    QVBoxLayout* m_journalRows = nullptr;
};

} // namespace Corvelle
