/*
 * Holds the rules behind one vendor's settings block and runs its slow work as coroutines on the
 * main thread. Each operation takes a ticket from one of three slots (listing, test, key change),
 * awaits the service, then checks that ticket before touching any member, because the model may
 * have been destroyed meanwhile. Results pass through the private setters, which emit only on a
 * real change, so the section redraws from signals. Key store calls are counted rather than
 * flagged, as a read and a save can overlap. The static functions towards the end turn state into
 * texts and picker entries.
 */
#include "Features/Settings/ProviderSectionModel.h"

#include "Core/Persistence/AISettingsStore.h"
#include "Core/Support/Cancellation.h"
#include "Core/Support/Errors.h"
#include "Core/Support/Text.h"

#include <algorithm>

namespace Corvelle {

ProviderSectionModel::ProviderSectionModel(AIProviderKind kind, AIService ai, AISettingsStore* settings,
                                           QObject* parent)
    : QObject(parent), m_kind(kind), m_ai(std::move(ai)), m_settings(settings)
{
    // The store is optional. Its signal is passed on unfiltered, so listeners must re-read the
    // choice rather than assume that this vendor's changed.
    if (m_settings)
        connect(m_settings, &AISettingsStore::selectedModelsChanged, this,
                &ProviderSectionModel::selectedModelChanged);
}

// The slots stop the listing and the test; every coroutine holds a ticket of its slot and ends quietly
// at its next resumption.
ProviderSectionModel::~ProviderSectionModel() = default;

std::map<AIProviderKind, ProviderSectionModel::Handle>
ProviderSectionModel::makeAll(const AIService& ai, AISettingsStore* settings)
{
    // The models get no QObject parent: the Handle is the sole owner, and a parent could delete a
    // model whose test is still meant to finish.
    std::map<AIProviderKind, Handle> result;
    for (AIProviderKind kind : AIProviderKinds::allCases())
        result.emplace(kind, Handle(new ProviderSectionModel(kind, ai, settings)));
    return result;
}

void ProviderSectionModel::setKeyDraft(const QString& draft)
{
    if (draft == m_keyDraft)
        return;
    m_keyDraft = draft;
    Q_EMIT keyDraftChanged();
}

void ProviderSectionModel::setConfirmDelete(bool shown)
{
    if (shown == m_confirmDelete)
        return;
    m_confirmDelete = shown;
    Q_EMIT confirmDeleteChanged();
}

std::optional<QString> ProviderSectionModel::selectedModel() const
{
    if (!m_settings)
        return std::nullopt;
    const QString model = m_settings->selectedModels().value(m_kind);
    // An empty entry (written by hand) stands for no choice, as the settings store reads it.
    if (model.isEmpty())
        return std::nullopt;
    return model;
}

int ProviderSectionModel::selectedOptionIndex() const
{
    const std::optional<QString> selected = selectedModel();
    const QList<ModelOption> options = modelOptions();
    // Both sides are optionals, so no selection matches the first entry, whose value is also
    // empty, and gives 0. With models a and b listed, selecting b gives 2; selecting an unlisted x
    // gives 1, since x is inserted ahead of them.
    for (qsizetype i = 0; i < options.size(); ++i) {
        if (options.at(i).value == selected)
            return int(i);
    }
    return 0;
}

void ProviderSectionModel::setHasKey(bool hasKey)
{
    if (hasKey == m_hasKey)
        return;
    m_hasKey = hasKey;
    Q_EMIT hasKeyChanged();
}

void ProviderSectionModel::setStatus(ProviderStatus status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

void ProviderSectionModel::setModels(QList<AIModelInfo> models)
{
    if (models == m_models)
        return;
    m_models = std::move(models);
    Q_EMIT modelsChanged();
}

void ProviderSectionModel::setKeyStoreCalls(int calls)
{
    // Signals only when the count crosses zero: 0 to 1 and 1 to 0 emit, while 1 to 2, a second
    // overlapping call, does not.
    const bool wasBusy = keyStoreBusy();
    m_keyStoreCalls = calls;
    if (wasBusy != keyStoreBusy())
        Q_EMIT keyStoreBusyChanged();
}

void ProviderSectionModel::appear()
{
    if (m_released)
        return;
    runAppear(m_listing.start());
}

QCoro::Task<void> ProviderSectionModel::runAppear(OperationSlot::Ticket ticket)
{
    // Local copies live in the coroutine frame, so the awaited call does not depend on members of
    // a model that may be gone before it answers.
    const AIService ai = m_ai;
    const AIProviderKind kind = m_kind;
    setKeyStoreCalls(m_keyStoreCalls + 1);
    std::optional<bool> stored;
    std::optional<QString> failure;
    try {
        stored = co_await ai.hasKeyAsync(kind);
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    // The key read is counted out and shown even when the listing was stopped meanwhile.
    if (!ticket.slotAlive())
        co_return;
    // Must balance the increment above on every path where the model survives; a missed decrement
    // would leave saving, testing and deleting disabled for good.
    setKeyStoreCalls(m_keyStoreCalls - 1);
    if (failure) {
        // Whether a key is stored is not known: the section says why rather than "Aucune clé".
        setStatus(ProviderStatus::failed(*failure));
        co_return;
    }
    setHasKey(*stored);
    // Models already listed are kept, so coming back on screen does not ask the vendor again. The
    // ticket check stops here if the section was hidden during the key read.
    if (!m_hasKey || !m_models.isEmpty() || !ticket.current())
        co_return;
    // The same ticket moves on to the listing, so one stop of the slot covers both the key read
    // and the vendor request.
    runListing(std::move(ticket));
}

void ProviderSectionModel::disappear()
{
    m_listing.stop();
}

QCoro::Task<void> ProviderSectionModel::runListing(OperationSlot::Ticket ticket)
{
    const AIService ai = m_ai;
    const AIProviderKind kind = m_kind;
    QList<AIModelInfo> listed;
    bool listedOK = false;
    try {
        const auto resolved = co_await ai.resolveAsync(kind);
        if (!ticket.current())
            co_return;
        listed = co_await resolved.first->listModels(resolved.second, ticket.token());
        listedOK = true;
    } catch (const std::exception&) {
        // No key, a keychain error, the vendor's refusal, a cancellation: the section shows nothing.
    }
    // finish() comes first so that it runs after a failure too. The flag tells a failed listing,
    // which leaves the models alone, from a successful but empty one.
    if (!ticket.finish() || !listedOK)
        co_return;
    setModels(std::move(listed));
}

void ProviderSectionModel::saveKey()
{
    if (!canSave())
        return;
    // Into the secret store only: when it fails, the key is not kept anywhere else.
    runKeyChange([ai = m_ai, kind = m_kind, draft = m_keyDraft] { return ai.saveKeyAsync(draft, kind); },
                 &ProviderSectionModel::keySaved, m_keyChange.start());
}

void ProviderSectionModel::keySaved()
{
    setKeyDraft(QString());
    setHasKey(true);
    setStatus(ProviderStatus::idle());
}

QCoro::Task<void> ProviderSectionModel::runKeyChange(std::function<QCoro::Task<void>()> call,
                                                     void (ProviderSectionModel::*done)(),
                                                     OperationSlot::Ticket ticket)
{
    // `call` holds its own copies of the service and the vendor: the model may go while it runs.
    setKeyStoreCalls(m_keyStoreCalls + 1);
    std::optional<QString> failure;
    try {
        co_await call();
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    if (!ticket.slotAlive())
        co_return;
    ticket.finish();
    // Counted out before the status is set: statusText() is empty while a call is counted, so a
    // listener of statusChanged would otherwise read no text.
    setKeyStoreCalls(m_keyStoreCalls - 1);
    if (failure) {
        setStatus(ProviderStatus::failed(*failure));
        co_return;
    }
    (this->*done)();
}

void ProviderSectionModel::test()
{
    if (!canTest())
        return;
    // Set before the coroutine starts, so canTest() already refuses a second test. The selected
    // model is passed by value: the check and the final message concern the same model even if the
    // user picks another meanwhile.
    setStatus(ProviderStatus::testing());
    runTest(selectedModel(), m_test.start());
}

QCoro::Task<void> ProviderSectionModel::runTest(std::optional<QString> model, OperationSlot::Ticket ticket)
{
    const AIService ai = m_ai;
    const AIProviderKind kind = m_kind;
    const std::stop_token stop = ticket.token();
    QList<AIModelInfo> listed;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        const auto checked = co_await ai.resolveAsync(kind);
        throwIfStopped(stop);
        co_await checked.first->verifyAccess(checked.second, model, stop);
        // The key is read again: it may have been replaced or deleted while the check ran.
        const auto listing = co_await ai.resolveAsync(kind);
        throwIfStopped(stop);
        listed = co_await listing.first->listModels(listing.second, stop);
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    // Replaced by a later test, or the model is gone: the outcome goes nowhere.
    if (!ticket.held())
        co_return;
    ticket.finish();
    if (!cancelled) {
        if (failure) {
            setStatus(ProviderStatus::failed(*failure));
        } else {
            // Taken before the move, which may leave the list empty and make the message announce
            // 0 models.
            const qsizetype count = listed.size();
            setModels(std::move(listed));
            setStatus(ProviderStatus::connected(connectedMessage(model, count)));
        }
        Q_EMIT testFinished();
    }
    // release() left the deletion to this point because the test was running. deleteLater() waits
    // for the event loop, so the coroutine and the signal's listeners return first.
    if (m_released)
        deleteLater();
}

void ProviderSectionModel::deleteKey()
{
    // The confirmation closes even when a busy key store makes the deletion itself be skipped.
    setConfirmDelete(false);
    if (keyStoreBusy())
        return;
    runKeyChange([ai = m_ai, kind = m_kind] { return ai.deleteKeyAsync(kind); },
                 &ProviderSectionModel::keyDeleted, m_keyChange.start());
}

void ProviderSectionModel::keyDeleted()
{
    setHasKey(false);
    // Besides emptying the picker, this lets appear() list again once a new key is stored, since
    // it skips the vendor when models are present.
    setModels({});
    setStatus(ProviderStatus::idle());
}

void ProviderSectionModel::release()
{
    if (m_released)
        return;
    // The flag turns later appear() calls into no-ops and tells a running test to delete the model
    // when it ends.
    m_released = true;
    m_listing.stop();
    if (!m_test.running())
        deleteLater();
}

void ProviderSectionModel::chooseModel(const std::optional<QString>& model)
{
    if (m_settings)
        m_settings->setModel(model, m_kind);
}

bool ProviderSectionModel::canSave(const QString& draft)
{
    return !Text::trimWhitespaceAndNewlines(draft).isEmpty();
}

QString ProviderSectionModel::keyRowTitle(AIProviderKind kind)
{
    return tr("Clé API %1").arg(AIProviderKinds::displayName(kind));
}

QString ProviderSectionModel::keyPlaceholder(bool hasKey)
{
    return hasKey ? tr("•••••••• (enregistrée)") : tr("Collez votre clé");
}

QString ProviderSectionModel::statusText(const ProviderStatus& status, bool hasKey)
{
    switch (status.kind) {
    case ProviderStatus::Kind::connected:
    case ProviderStatus::Kind::failed:
        return status.message;
    case ProviderStatus::Kind::testing:
        return QString();
    case ProviderStatus::Kind::idle:
        break;
    }
    return hasKey ? tr("Clé enregistrée, non testée") : tr("Aucune clé");
}

QString ProviderSectionModel::connectedMessage(const std::optional<QString>& selectedModel,
                                               qsizetype modelCount)
{
    if (selectedModel)
        return tr("Connecté · %1 accessible").arg(*selectedModel);
    return tr("Connecté · %1 modèles · choisissez-en un").arg(QString::number(modelCount));
}

QString ProviderSectionModel::deleteTitle(AIProviderKind kind)
{
    return tr("Supprimer la clé %1 ?").arg(AIProviderKinds::displayName(kind));
}

QString ProviderSectionModel::deleteMessage()
{
    return tr("La clé sera retirée du trousseau. Elle ne pourra pas être récupérée ici.");
}

QList<ModelOption> ProviderSectionModel::modelOptions(const QList<AIModelInfo>& models,
                                                      const std::optional<QString>& selected)
{
    QList<ModelOption> options{ModelOption{tr("Recommandé"), std::nullopt}};
    // Keeps a choice the vendor does not list, or any choice before the listing arrives, visible
    // under its raw id; otherwise the picker would show the recommended entry instead.
    if (selected && std::none_of(models.cbegin(), models.cend(),
                                 [&](const AIModelInfo& model) { return model.id == *selected; }))
        options.append(ModelOption{*selected, *selected});
    for (const AIModelInfo& model : models)
        options.append(ModelOption{model.displayName, model.id});
    return options;
}

} // namespace Corvelle
