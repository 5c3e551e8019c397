#pragma once

#include "Core/Models/FlowRecords.h"
#include "Core/Persistence/FolderChoice.h"
#include "Features/Flow/FlowContext.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace Corvelle {

class FlowModel;
class MailReadModel;
class PreferencesStore;

// What the message-source menu needs of the folder reading: the application's folder-reading model
// (its phase, folder and limit are read; its folder and limit set and its read started by the menu),
// the record a read takes (the application state's) and the opening of the folder-reading sheet
// (AppState::showsReadSheet becomes true). The model must outlive the menu; without one nothing is
// read.
struct FolderReadingActions
{
    QPointer<MailReadModel> model;
    std::function<FlowContext()> context;
    std::function<void()> showReadSheet;
};

// The message-source menu as plain values: its title and entries follow from the state below, and
// perform() runs an entry. No widget is involved.
namespace SourceMenu {

// Everything the menu shows depends on.
struct State
{
    FlowSource source;
    bool isReviewing = false;
    bool hasFocusedItem = false;
    bool isReading = false;
    std::optional<QString> readingMailbox;
    QList<FolderChoice> favorites;
};

enum class Action
{
    useDemo,
    readFolder,
    readAgain,
    readFavorite,
    simulateNewMessage,
    resetDemo
};

struct Entry
{
    Action action;
    QString label;
    QString symbol; // empty: none
    bool enabled = true;
    int favorite = -1; // index into State::favorites for readFavorite
    bool operator==(const Entry&) const = default;
};

struct Section
{
    QString title;
    QList<Entry> entries;
    bool operator==(const Section&) const = default;
};

// "Lecture de « … »…" while a read runs from the demonstration, "Mail · <folder>" on a Mail source,
// else "Démo · données fictives".
QString title(const State& state);
QString toolTip();
// "Source des messages" always; "Favoris" when there are favourites; the demonstration tools while
// the demonstration is the source.
QList<Section> sections(const State& state);
// A read limit brought into 5...50.
int clampedLimit(int limit);

// The state of the menu now.
State currentState(const FlowModel& flow, const PreferencesStore* preferences,
                   const FolderReadingActions& reading);

// Runs an entry (a disabled entry is not run by the menu, but perform() checks nothing itself).
// The demonstration entry stops a folder read under way (its result would take the flow back to the
// folder and remember it again) and forgets the remembered folder and limit, also when the flow
// already shows the demonstration.
void perform(const Entry& entry, const State& state, FlowModel& flow, PreferencesStore* preferences,
             const FolderReadingActions& reading);

} // namespace SourceMenu

} // namespace Corvelle
