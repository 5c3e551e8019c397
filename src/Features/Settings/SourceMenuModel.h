#pragma once

#include "Core/Models/FlowRecords.h"
#include "Core/Persistence/FolderChoice.h"
#include "Features/Flow/FlowContext.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace Corvelle {

class FlowModel;
class MailReadModel;
class PreferencesStore;

// What the message-source menu needs of the folder-reading model and the application state, as
// the window wires them (MailReadModel and AppState in the application). Every member must be set.
struct FolderReadingActions
{
    // True while a read is under way (the read model's phase is reading).
    std::function<bool()> isReading;
    // The folder path the read model reads, if any.
    std::function<std::optional<QString>()> mailbox;
    // The read model's number of newest messages to read.
    std::function<int()> limit;
    // Setters of the read model's account and folder, and of its limit.
    std::function<void(const QString& account, const QString& mailbox)> setFolder;
    std::function<void(int limit)> setLimit;
    // MailReadModel::read with the application state.
    std::function<void()> read;
    // AppState::showsReadSheet becomes true.
    std::function<void()> showReadSheet;
    // Calls `changed` each time the read model's phase, account, folder or limit changes, for as long
    // as `receiver` lives (the menu's title names the folder being read). Empty: nothing to watch.
    std::function<void(QObject* receiver, std::function<void()> changed)> watch;
    // MailReadModel::cancel: stops a read under way, nothing otherwise. Empty: no read to stop.
    std::function<void()> stopRead;
};

// The actions over the application's folder-reading model: `context` gives the record a read takes
// (the application state's), `showReadSheet` presents the folder-reading sheet. The model must
// outlive the actions.
FolderReadingActions folderReadingActions(MailReadModel* model, std::function<FlowContext()> context,
                                          std::function<void()> showReadSheet);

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
