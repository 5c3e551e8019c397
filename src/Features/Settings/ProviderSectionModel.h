#pragma once

#include "Core/AI/AIService.h"
#include "Core/AI/AITypes.h"
#include "Core/Support/OperationSlot.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Corvelle {

class AISettingsStore;

// What the "État" row of a provider section says: the outcome of the last save, test or deletion.
struct ProviderStatus
{
    enum class Kind
    {
        connected,
        failed,
        idle,
        testing
    };
    Kind kind = Kind::idle;
    // The text of `connected` and `failed`, shown as it is; empty otherwise.
    QString message;

    static ProviderStatus idle() { return {}; }
    static ProviderStatus testing() { return {Kind::testing, {}}; }
    static ProviderStatus connected(QString message) { return {Kind::connected, std::move(message)}; }
    static ProviderStatus failed(QString message) { return {Kind::failed, std::move(message)}; }

    friend bool operator==(const ProviderStatus&, const ProviderStatus&) = default;
};

// One entry of the model picker: its title and the model it stands for (none: the recommended one).
struct ModelOption
{
    QString title;
    std::optional<QString> value;
    friend bool operator==(const ModelOption&, const ModelOption&) = default;
};

// The state and rules of one vendor's block on the AI settings page: the key being typed, whether a
// key is stored, the vendor's listed models, the status and the deletion confirmation. The key itself
// never comes back from the secret store: only whether one is stored.
//
// Threading: main thread only. The key store is asked off the window's thread (AIService's tasks,
// within the key store's time limit): while it works, showsActivity() is true, the "État" row shows the
// activity indicator and saving, testing and deleting wait. A failure of the key store, also when the
// section appears, shows its own text in the "État" row: a locked keyring never reads as "Aucune clé".
//
// Lifetime: whoever opens the AI settings page builds the models (makeAll) and hands them to it; the
// section that shows a model owns it through a Handle, which hands it back with release() rather than
// deleting it.
// A model released while a connection test runs lives on until that test ends, so the test still
// writes its result here (and nothing else), then deletes itself; the listing started when the section
// appeared is stopped at once. The settings store may go away first: the model then reads no selected
// model and writes nothing.
class ProviderSectionModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString keyDraft READ keyDraft WRITE setKeyDraft NOTIFY keyDraftChanged)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY hasKeyChanged)
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY confirmDeleteChanged)

public:
    ProviderSectionModel(AIProviderKind kind, AIService ai, AISettingsStore* settings,
                         QObject* parent = nullptr);
    ~ProviderSectionModel() override;

    // Owns a model for its section: releases it (see Lifetime above) rather than deleting it.
    struct Release
    {
        void operator()(ProviderSectionModel* model) const { model->release(); }
    };
    using Handle = std::unique_ptr<ProviderSectionModel, Release>;
    // One model per vendor, for the AI settings page.
    static std::map<AIProviderKind, Handle> makeAll(const AIService& ai, AISettingsStore* settings);

    AIProviderKind kind() const { return m_kind; }

    // --- state
    QString keyDraft() const { return m_keyDraft; }
    void setKeyDraft(const QString& draft);
    bool hasKey() const { return m_hasKey; }
    const ProviderStatus& status() const { return m_status; }
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool shown);

    // --- what the section shows and enables
    bool canSave() const { return !keyStoreBusy() && canSave(m_keyDraft); }
    bool modelPickerEnabled() const { return m_hasKey; }
    bool canTest() const { return m_hasKey && !isTesting() && !keyStoreBusy(); }
    bool canDelete() const { return m_hasKey && !keyStoreBusy(); }
    QString keyPlaceholder() const { return keyPlaceholder(m_hasKey); }
    // The "État" row shows the activity indicator in place of its text.
    bool showsActivity() const { return isTesting() || keyStoreBusy(); }
    // The "État" row's text ("" while the activity indicator shows instead).
    QString statusText() const { return showsActivity() ? QString() : statusText(m_status, m_hasKey); }
    QList<ModelOption> modelOptions() const { return modelOptions(m_models, selectedModel()); }
    // The option the picker shows: the selected model's, or "Recommandé".
    int selectedOptionIndex() const;

    // --- operations
    // The section came on screen: reads whether a key is stored and, with a key and no model listed
    // yet, asks the vendor for its models in the background; a failure of that listing shows nothing,
    // a failure of the key store shows its text.
    void appear();
    // The section left the screen: the listing started by appear() stops.
    void disappear();
    // Stores the typed key (trimmed) in the secret store. Success empties the field and sets the
    // status idle; a failure shows the store's error and keeps the field. Ends later (showsActivity()).
    void saveKey();
    // Checks the key (against the selected model, or the model list), then lists the models; runs on
    // by itself. Does nothing without a key or while a test runs.
    void test();
    // Deletes the stored key (after the confirmation); the model choices of the settings stay.
    void deleteKey();
    // Chooses the vendor's model in the settings (none: the recommended one). Only the user's choices
    // come here: the picker never writes back what it merely shows.
    void chooseModel(const std::optional<QString>& model);

    // --- the rules as pure functions
    // True when the draft holds something besides spaces, tabs and line breaks at its ends.
    static bool canSave(const QString& draft);
    static QString keyRowTitle(AIProviderKind kind);
    static QString keyPlaceholder(bool hasKey);
    static QString statusText(const ProviderStatus& status, bool hasKey);
    static QString deleteTitle(AIProviderKind kind);
    static QString deleteMessage();
    // "Recommandé"; the selected id when the list lacks it; then every listed model in order.
    static QList<ModelOption> modelOptions(const QList<AIModelInfo>& models,
                                           const std::optional<QString>& selected);

Q_SIGNALS:
    void keyDraftChanged();
    void hasKeyChanged();
    void statusChanged();
    // A call of the key store started or ended (showsActivity() and the can… predicates).
    void keyStoreBusyChanged();
    void modelsChanged();
    void confirmDeleteChanged();
    // The vendor's selected model changed in the settings.
    void selectedModelChanged();
    // A connection test ended (whatever its outcome).
    void testFinished();

private:
    // The section is done with the model (see Lifetime above): what a Handle does in place of deleting it.
    void release();
    // The vendor's model chosen in the settings, or none.
    std::optional<QString> selectedModel() const;
    bool isTesting() const { return m_status.kind == ProviderStatus::Kind::testing; }
    // A read, save or deletion of the key is under way.
    bool keyStoreBusy() const { return m_keyStoreCalls > 0; }
    static QString connectedMessage(const std::optional<QString>& selectedModel, qsizetype modelCount);

    void setHasKey(bool hasKey);
    void setStatus(ProviderStatus status);
    void setModels(QList<AIModelInfo> models);
    void setKeyStoreCalls(int calls);
    QCoro::Task<void> runAppear(OperationSlot::Ticket ticket);
    // Saving or deleting the key: `call` reaches the key store (counted in keyStoreBusy() while it
    // runs). A failure shows the store's text in the "État" row; success applies `done`.
    QCoro::Task<void> runKeyChange(std::function<QCoro::Task<void>()> call,
                                   void (ProviderSectionModel::*done)(), OperationSlot::Ticket ticket);
    void keySaved();
    void keyDeleted();
    QCoro::Task<void> runListing(OperationSlot::Ticket ticket);
    QCoro::Task<void> runTest(std::optional<QString> model, OperationSlot::Ticket ticket);

    AIProviderKind m_kind;
    AIService m_ai;
    QPointer<AISettingsStore> m_settings;
    QString m_keyDraft;
    bool m_hasKey = false;
    ProviderStatus m_status;
    QList<AIModelInfo> m_models;
    bool m_confirmDelete = false;
    bool m_released = false;
    int m_keyStoreCalls = 0;
    // The key read and model listing started by appear(); disappear() and release() stop it.
    OperationSlot m_listing;
    // The connection test; release() lets it run to its end, deleting the model stops it.
    OperationSlot m_test;
    // The save or deletion of the key (never two at once: each waits while the key store is busy).
    // Key store calls are never stopped: a late answer only goes nowhere once the model is gone.
    OperationSlot m_keyChange;
};

} // namespace Corvelle
