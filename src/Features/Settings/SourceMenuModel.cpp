/*
 * Derives the message-source menu from a snapshot of the application and runs the entry picked
 * from it. currentState() takes the snapshot, title() and sections() work from that alone, and
 * perform() acts on the live flow, preferences and read callbacks. A favourite entry carries only
 * an index, so perform() has to receive the same State its entry was built from.
 */
#include "Features/Settings/SourceMenuModel.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowModel.h"

#include <QCoreApplication>

namespace Corvelle::SourceMenu {

namespace {

// Free functions have no QObject class to supply a translation context, so it is named here;
// translations have to be filed under the same context to be found.
QString tr(const char* text)
{
    return QCoreApplication::translate("SourceMenu", text);
}

// perform() removes the remembered values by these keys, so the spelling has to match the one they
// were stored under.
const QString kLastReadFolder = QStringLiteral("mail.lastReadFolder.v1");
const QString kLastReadLimit = QStringLiteral("mail.lastReadLimit.v1");

} // namespace

QString title(const State& state)
{
    // Only a read running from the demonstration changes the title; rereading a Mail source leaves
    // its "Mail" title in place. A read without a known folder falls through, which also keeps the
    // optional from being dereferenced empty.
    if (state.source.isDemo() && state.isReading && state.readingMailbox)
        return tr("Lecture de « %1 »…").arg(*state.readingMailbox);
    if (state.source.isMail())
        return tr("Mail · %1").arg(state.source.mailbox());
    return tr("Démo · données fictives");
}

QString toolTip()
{
    return tr("Source des messages du flux : démonstration fictive ou lecture d'un dossier de Mail");
}

QList<Section> sections(const State& state)
{
    QList<Section> result;
    Section source{tr("Source des messages"), {}};
    // A review blocks this entry but a running read does not; the two reading entries after it are
    // the other way round.
    source.entries.append(
        {Action::useDemo, tr("Démo : 50 mails fictifs"),
         state.source.isDemo() ? QStringLiteral("checkmark") : QStringLiteral("theatermasks"),
         !state.isReviewing});
    source.entries.append({Action::readFolder, tr("Lire un dossier de Mail…"), {}, !state.isReading});
    if (state.source.isMail())
        source.entries.append(
            {Action::readAgain, tr("Relire « %1 »").arg(state.source.mailbox()), {}, !state.isReading});
    result.append(source);

    if (!state.favorites.isEmpty()) {
        Section favorites{tr("Favoris"), {}};
        for (int i = 0; i < state.favorites.size(); ++i) {
            const FolderChoice& folder = state.favorites.at(i);
            // Account names, and the local folders' "Sur mon Mac", are shown as they are.
            const QString account = folder.account.isEmpty() ? QStringLiteral("Sur mon Mac") : folder.account;
            // One arg() call fills both placeholders in a single pass, so a folder named "Lot %2"
            // keeps its name; chained calls would put the account into it. The trailing index is
            // how perform() finds the folder again.
            favorites.entries.append({Action::readFavorite,
                                      tr("Lire « %1 » · %2").arg(folder.mailbox, account),
                                      {},
                                      !state.isReading && !state.isReviewing,
                                      i});
        }
        result.append(favorites);
    }

    if (state.source.isDemo()) {
        Section demo{tr("Démo · analyse simulée · aucun envoi"), {}};
        demo.entries.append({Action::simulateNewMessage,
                             tr("Simuler un nouveau message dans la conversation"),
                             {},
                             state.hasFocusedItem});
        demo.entries.append({Action::resetDemo, tr("Réinitialiser les 50 messages"), {}, true});
        result.append(demo);
    }
    return result;
}

int clampedLimit(int limit)
{
    // For example 3 becomes 5, 20 stays 20 and 80 becomes 50.
    return std::clamp(limit, 5, 50);
}

State currentState(const FlowModel& flow, const PreferencesStore* preferences,
                   const FolderReadingActions& reading)
{
    State state;
    state.source = flow.source();
    state.isReviewing = flow.isReviewing();
    state.hasFocusedItem = flow.focusedID().has_value();
    state.isReading = reading.isReading();
    state.readingMailbox = reading.mailbox();
    // Without preferences the list stays empty, and sections() then leaves out the favourites
    // section.
    if (preferences)
        state.favorites = preferences->favoriteFolders();
    return state;
}

void perform(const Entry& entry, const State& state, FlowModel& flow, PreferencesStore* preferences,
             const FolderReadingActions& reading)
{
    switch (entry.action) {
    case Action::useDemo:
        flow.useDemo();
        if (preferences) {
            preferences->defaults().remove(kLastReadFolder);
            preferences->defaults().remove(kLastReadLimit);
        }
        return;
    case Action::readFolder:
        reading.showReadSheet();
        return;
    case Action::readAgain:
        // The read model already holds the source's folder after a successful read; after a failed
        // read of a favourite it holds the favourite, so the entry points it back at what it names.
        if (state.source.isMail())
            reading.setFolder(state.source.account(), state.source.mailbox());
        reading.read();
        return;
    case Action::readFavorite: {
        // Entry::favorite defaults to -1, so an entry built without an index, or one that no
        // longer fits the list, does nothing.
        if (entry.favorite < 0 || entry.favorite >= state.favorites.size())
            return;
        const FolderChoice& folder = state.favorites.at(entry.favorite);
        reading.setFolder(folder.account, folder.mailbox);
        // read() takes no arguments, so folder and limit must be in place before it runs. The
        // limit is written back only when out of range: 80 is set to 50, while 20 causes no setter
        // call.
        const int limit = reading.limit();
        if (clampedLimit(limit) != limit)
            reading.setLimit(clampedLimit(limit));
        reading.read();
        return;
    }
    case Action::simulateNewMessage:
        // The live flow is asked rather than state.hasFocusedItem, because the focus may have gone
        // since the snapshot was taken.
        if (flow.focusedID())
            flow.simulateNewMessage(*flow.focusedID());
        return;
    case Action::resetDemo:
        flow.resetDemo();
        return;
    }
}

} // namespace Corvelle::SourceMenu
