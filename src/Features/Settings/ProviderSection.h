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
class ProviderSection final : public QWidget
{
    Q_OBJECT
public:
    explicit ProviderSection(ProviderSectionModel::Handle model, QWidget* parent = nullptr);
    ~ProviderSection() override;

    ProviderSectionModel* model() const { return m_model.get(); }
    QLineEdit* keyField() const { return m_keyField; }
    DS::TokenLabel* statusLabel() const { return m_statusLabel; }
    DS::SymbolView* statusSymbol() const { return m_statusSymbol; }
    QWidget* activityIndicator() const { return m_activity; }
    DS::LinkButton* billingLink() const { return m_billing; }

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
