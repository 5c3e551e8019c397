#pragma once

#include "Core/AI/AIService.h"
#include "Features/Settings/ProviderSectionModel.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;

namespace Corvelle {

class AISettingsStore;
class SettingsRow;
namespace DS {
class DSButton;
class LinkButton;
class SheetBinding;
class SymbolView;
class TokenLabel;
} // namespace DS

// One vendor's block of the AI settings page: its name, the key field with "Enregistrer", the model
// picker, the "État" row and the row of the billing link, the connection test and the deletion
// (after a confirmation sheet). It shows what its ProviderSectionModel says and calls it; the
// vendor's models are listed in the background each time the section comes on screen with a key.
//
// Main thread only. The section owns the model it is handed (see ProviderSectionModel::Handle):
// destroying the section during a connection test leaves the test running to its end in the model,
// which then goes away by itself.
//
// Named providerSection.<the vendor's raw value>; its parts are named keyField, statusSymbol,
// statusLabel, activityIndicator and billingLink.
class ProviderSection final : public QWidget
{
    Q_OBJECT
public:
    explicit ProviderSection(ProviderSectionModel::Handle model, QWidget* parent = nullptr);
    ~ProviderSection() override;

    ProviderSectionModel* model() const { return m_model.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshKey();
    void refreshPicker();
    void refreshStatus();
    void refreshButtons();
    DS::SheetBinding* bindDeleteConfirmation();

    ProviderSectionModel::Handle m_model;
    QLineEdit* m_keyField = nullptr;
    DS::DSButton* m_save = nullptr;
    QComboBox* m_picker = nullptr;
    DS::SymbolView* m_statusSymbol = nullptr;
    DS::TokenLabel* m_statusLabel = nullptr;
    QWidget* m_activity = nullptr;
    DS::LinkButton* m_billing = nullptr;
    DS::DSButton* m_test = nullptr;
    DS::DSButton* m_delete = nullptr;
    DS::SheetBinding* m_deleteConfirmation = nullptr;
};

} // namespace Corvelle
