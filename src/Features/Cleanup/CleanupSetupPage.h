#pragma once

#include "Features/Cleanup/CleanupContext.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;

namespace Corvelle {

class CleanupModel;
namespace DS {
class DSButton;
}

// The set-up page of the clean-up: the heading and what the analysis does, then the account and folder
// pickers (a loading row while Mail's accounts are read) and "Analyser le dossier". The pickers write
// the model's account and folder only when the user picks an entry; picking another account jumps to
// its inbox or first folder.
class CleanupSetupPage : public QWidget
{
    Q_OBJECT
public:
    using ContextProvider = std::function<CleanupContext()>;

    CleanupSetupPage(CleanupModel* model, ContextProvider context, QWidget* parent = nullptr);

private:
    void refreshAccounts();
    void refreshMailboxes();
    void refreshPhase();

    QPointer<CleanupModel> m_model;
    ContextProvider m_context;
    QWidget* m_grid;
    QWidget* m_loading;
    QComboBox* m_account;
    QComboBox* m_mailbox;
    DS::DSButton* m_scan;
};

} // namespace Corvelle
