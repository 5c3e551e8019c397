#pragma once

#include "Core/Persistence/AISettingsStore.h"
#include "Features/Settings/ProviderSectionModel.h"

#include <QMap>
#include <QWidget>

class QComboBox;

namespace Corvelle {

class ProviderSection;
class SettingsPage;
class SettingsRow;
namespace DS {
class DSButton;
}

// The settings page "IA": the default vendor, a vendor per task with the model each task uses, the
// recommended pair of each vendor ("Appliquer", offered once the vendor has a key), one provider
// section per vendor and two notes. Every choice goes to the settings store at once; the page keeps
// nothing of its own and follows the store's changes. Pickers write only what the user chooses: a
// value shown for a stored one (an unknown vendor shown as the default) is never written back.
//
// Main thread only. The settings store must outlive the page. Whoever opens the page builds the
// provider sections' models (ProviderSectionModel::makeAll, one per vendor) and hands them in; each
// section owns its own. Whether a vendor has a key is what its provider section found in the key store (read
// when the section comes on screen, changed when it saves or deletes a key); the page never reads the store
// itself.
class AISettingsView final : public QWidget
{
    Q_OBJECT
public:
    using SectionModels = std::map<AIProviderKind, ProviderSectionModel::Handle>;
    AISettingsView(AISettingsStore& settings, SectionModels sections, QWidget* parent = nullptr);

private:
    void refreshChoices();
    void refreshKeys();

    AISettingsStore& m_settings;
    SettingsPage* m_page = nullptr;
    QComboBox* m_defaultPicker = nullptr;
    QMap<AISettingsStore::Task, QComboBox*> m_taskPickers;
    QMap<AISettingsStore::Task, SettingsRow*> m_taskRows;
    QMap<AIProviderKind, DS::DSButton*> m_applyButtons;
    QMap<AIProviderKind, ProviderSection*> m_sections;
};

} // namespace Corvelle
