/*
 * Builds the AI settings page once, in the constructor, then keeps it in step with two sources. A
 * user's choice is written to the store, and the store's change signals run refreshChoices(),
 * which reads the picker indexes and task notes again. Key state takes a separate path: a
 * section's model reports hasKeyChanged, and refreshKeys() enables or disables the apply buttons.
 * Both refreshes look widgets up in maps keyed by task or vendor, so the maps must be filled
 * before either runs.
 */
#include "Features/Settings/AISettingsView.h"

#include "Features/Settings/AISettingsPresentation.h"
#include "Features/Settings/ProviderSection.h"
#include "Features/Settings/SettingsComponents.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Corvelle {

namespace P = AISettingsPresentation;
using Task = AISettingsStore::Task;

namespace {

// The items carry titles only, in list order, so a picker's index is the index in the choices it
// was filled from. The handlers depend on that when they build the same list again.
QComboBox* picker(const QList<P::ProviderChoice>& choices, const QString& name, const QString& accessibleName)
{
    auto* result = new QComboBox;
    result->setObjectName(name);
    result->setAccessibleName(accessibleName);
    result->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    result->setFont(DS::Font::body());
    for (const P::ProviderChoice& choice : choices)
        result->addItem(choice.title);
    return result;
}

} // namespace

AISettingsView::AISettingsView(AISettingsStore& settings, SectionModels sections, QWidget* parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("aiSettingsView"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_defaultPicker = picker(P::defaultProviderChoices(), QStringLiteral("defaultProviderPicker"),
                             P::defaultProviderTitle());
    // `activated` comes only from the user, so showing the store's value never writes it back.
    connect(m_defaultPicker, &QComboBox::activated, this, [this](int index) {
        const QList<P::ProviderChoice> choices = P::defaultProviderChoices();
        // The value is tested before it is dereferenced because a ProviderChoice may hold none,
        // even though defaultProviderChoices() gives each entry a vendor.
        if (index >= 0 && index < choices.size() && choices.at(index).value)
            m_settings.setDefaultProvider(*choices.at(index).value);
    });
    column->addWidget(new SettingsRow(P::defaultProviderTitle(), m_defaultPicker));

    for (Task task : AISettingsStore::allTasks()) {
        const QString title = AISettingsStore::taskDisplayName(task);
        QComboBox* taskPicker = picker(P::taskProviderChoices(),
                                       QStringLiteral("taskPicker.") + AISettingsStore::taskId(task), title);
        // The task is captured by value, since the handler outlives the loop variable.
        connect(taskPicker, &QComboBox::activated, this, [this, task](int index) {
            const QList<P::ProviderChoice> choices = P::taskProviderChoices();
            // Unlike the default picker, an empty value is passed on: index 0 is "Par défaut" and
            // hands nullopt to the store, index 1 hands over the first vendor.
            if (index >= 0 && index < choices.size())
                m_settings.setProvider(choices.at(index).value, task);
        });
        auto* row = new SettingsRow(title, P::taskNote(m_settings, task), taskPicker);
        row->setObjectName(QStringLiteral("taskRow.") + AISettingsStore::taskId(task));
        m_taskPickers.insert(task, taskPicker);
        m_taskRows.insert(task, row);
        column->addWidget(row);
    }

    column->addWidget(new SettingsGroupTitle(P::recommendedGroupTitle(), P::recommendedGroupNote()));
    for (AIProviderKind kind : AIProviderKinds::allCases()) {
        auto* apply = new DS::DSButton(P::applyTitle(), DS::DSButtonStyle{DS::DSButtonKind::secondary, true});
        apply->setObjectName(QStringLiteral("applyRecommended.") + AIProviderKinds::rawValue(kind));
        connect(apply, &QAbstractButton::clicked, this, [this, kind] { m_settings.applyRecommended(kind); });
        m_applyButtons.insert(kind, apply);
        column->addWidget(new SettingsRow(P::recommendedTitle(kind), apply));
    }

    for (AIProviderKind kind : AIProviderKinds::allCases()) {
        // at() throws when the map lacks a vendor, so the caller must supply a model for each kind
        // in allCases(). The handle is moved out of the map, whose entry is not to be used
        // afterwards.
        auto* section = new ProviderSection(std::move(sections.at(kind)));
        connect(section->model(), &ProviderSectionModel::hasKeyChanged, this, &AISettingsView::refreshKeys);
        m_sections.insert(kind, section);
        column->addWidget(section);
    }

    column->addWidget(new SettingsNote(P::keysNote()));
    column->addWidget(new SettingsNote(P::billingNote()));

    m_page = new SettingsPage(P::pageTitleKey(), content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    // A task's note names the model it uses, which can depend on the default vendor, the task's
    // own vendor or a model selection, so the four signals share one refresh.
    connect(&m_settings, &AISettingsStore::defaultProviderChanged, this, &AISettingsView::refreshChoices);
    connect(&m_settings, &AISettingsStore::taskProvidersChanged, this, &AISettingsView::refreshChoices);
    connect(&m_settings, &AISettingsStore::selectedModelsChanged, this, &AISettingsView::refreshChoices);
    connect(&m_settings, &AISettingsStore::taskModelsChanged, this, &AISettingsView::refreshChoices);
    // Until these two calls the pickers stand on their first item and the apply buttons are
    // enabled. They come last because they dereference what the maps above hold.
    refreshChoices();
    refreshKeys();
}

void AISettingsView::refreshChoices()
{
    {
        // setCurrentIndex() would emit currentIndexChanged; the blocker silences it, and the inner
        // scope ends the blocking before the tasks are handled.
        const QSignalBlocker blocker(m_defaultPicker);
        m_defaultPicker->setCurrentIndex(P::defaultProviderIndex(m_settings));
    }
    for (Task task : AISettingsStore::allTasks()) {
        QComboBox* taskPicker = m_taskPickers.value(task);
        const QSignalBlocker blocker(taskPicker);
        taskPicker->setCurrentIndex(P::taskProviderIndex(m_settings, task));
        // Renewed even when the picker's index stays the same: a task on "Par défaut" keeps index
        // 0 while the default vendor changes under it.
        m_taskRows.value(task)->setNote(P::taskNote(m_settings, task));
    }
}

// Goes over all vendors whichever section reported a change, so the slot needs no sender and also
// serves for the first state.
void AISettingsView::refreshKeys()
{
    // The sections read the key store (once each, off the window's thread, when they come on screen);
    // the page follows what they found.
    for (AIProviderKind kind : AIProviderKinds::allCases())
        m_applyButtons.value(kind)->setEnabled(m_sections.value(kind)->model()->hasKey());
}

} // namespace Corvelle
