/*
 * Turns the state of the flow, the preferences and the folder reading into the menu's title and
 * entries, and carries out a chosen entry. currentState() takes a snapshot of the live models;
 * title() and sections() work from that snapshot alone. perform() gets the snapshot back along
 * with the entry, so it acts on the folder the label named, and then calls the live models.
 */
#include "Features/Chrome/SourceMenuModel.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowReplies.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"

#include <QCoreApplication>

namespace Corvelle {

namespace SourceMenu {

namespace {

// perform() removes these two keys together, so that no limit stays behind without its folder.
const QString kLastReadFolder = QStringLiteral("mail.lastReadFolder.v1");
const QString kLastReadLimit = QStringLiteral("mail.lastReadLimit.v1");

} // namespace

QString title(const State& state)
{
    // The reading title needs the demonstration as source: a read started from a Mail source
    // leaves that folder's title in place. A read without a known folder falls through to the
    // demonstration title.
    if (state.source.isDemo() && state.isReading && state.readingMailbox)
        return QCoreApplication::translate("SourceMenu", "Lecture de « %1 »…").arg(*state.readingMailbox);
    if (state.source.isMail())
        return QCoreApplication::translate("SourceMenu", "Mail · %1").arg(state.source.mailbox());
    return QCoreApplication::translate("SourceMenu", "Démo · données fictives");
}

QString toolTip()
{
    return QCoreApplication::translate(
        "SourceMenu", "Source des messages du flux : démonstration fictive ou lecture d'un dossier de Mail");
}

QList<Section> sections(const State& state)
{
    QList<Section> result;
    Section source{QCoreApplication::translate("SourceMenu", "Source des messages"), {}};
    // The check mark shows that the demonstration is current. A review of replies disables the
    // entry, but a read under way does not, because perform() cancels that read first.
    source.entries.append(
        {Action::useDemo, QCoreApplication::translate("SourceMenu", "Démo : 50 mails fictifs"),
         state.source.isDemo() ? QStringLiteral("checkmark") : QStringLiteral("theatermasks"),
         !state.isReviewing});
    source.entries.append({Action::readFolder,
                           QCoreApplication::translate("SourceMenu", "Lire un dossier de Mail…"),
                           {},
                           !state.isReading});
    if (state.source.isMail())
        source.entries.append(
            {Action::readAgain,
             QCoreApplication::translate("SourceMenu", "Relire « %1 »").arg(state.source.mailbox()),
             {},
             !state.isReading});
    result.append(source);

    if (!state.favorites.isEmpty()) {
        Section favorites{QCoreApplication::translate("SourceMenu", "Favoris"), {}};
        // The loop goes by index because the entry carries the folder's position, not the folder;
        // perform() finds it again in State::favorites.
        for (int i = 0; i < state.favorites.size(); ++i) {
            const FolderChoice& folder = state.favorites.at(i);
            // The display name is for the label only; perform() hands the read model the account
            // as stored in the favourite.
            const QString account = MailReadModel::shownAccountName(folder.account);
            favorites.entries.append(
                {Action::readFavorite,
                 QCoreApplication::translate("SourceMenu", "Lire « %1 » · %2").arg(folder.mailbox, account),
                 {},
                 !state.isReading && !state.isReviewing,
                 i});
        }
        result.append(favorites);
    }

    if (state.source.isDemo()) {
        Section demo{QCoreApplication::translate("SourceMenu", "Démo · analyse simulée · aucun envoi"), {}};
        // The simulation takes the id of the focused message, so the entry is disabled while
        // nothing is focused.
        demo.entries.append(
            {Action::simulateNewMessage,
             QCoreApplication::translate("SourceMenu", "Simuler un nouveau message dans la conversation"),
             {},
             state.hasFocusedItem});
        demo.entries.append({Action::resetDemo,
                             QCoreApplication::translate("SourceMenu", "Réinitialiser les 50 messages"),
                             {},
                             true});
        result.append(demo);
    }
    return result;
}

int clampedLimit(int limit)
{
    // The bounds are kept in the read model alone, so the menu and the model cannot disagree about
    // them.
    return MailReadModel::clampedLimit(limit);
}

State currentState(const FlowModel& flow, const PreferencesStore* preferences,
                   const FolderReadingActions& reading)
{
    State state;
    state.source = flow.sources()->source();
    state.isReviewing = flow.replies()->isReviewing();
    state.hasFocusedItem = flow.filters()->focusedID().has_value();
    // Without a read model the state says that no read is running and no folder is known, which
    // leaves the title to the source alone.
    state.isReading = reading.model && reading.model->phase().isReading();
    state.readingMailbox = reading.model ? reading.model->mailbox() : std::nullopt;
    if (preferences)
        state.favorites = preferences->favoriteFolders();
    return state;
}

void perform(const Entry& entry, const State& state, FlowModel& flow, PreferencesStore* preferences,
             const FolderReadingActions& reading)
{
    // There is no default case, so the compiler can warn when a new Action is not handled here.
    switch (entry.action) {
    case Action::useDemo:
        // A read under way would land after the switch and take the flow back to its folder.
        if (reading.model)
            reading.model->cancel();
        flow.sources()->useDemo();
        if (preferences) {
            preferences->defaults().remove(kLastReadFolder);
            preferences->defaults().remove(kLastReadLimit);
        }
        return;
    case Action::readFolder:
        // The callback is optional, and calling an empty std::function would throw.
        if (reading.showReadSheet)
            reading.showReadSheet();
        return;
    case Action::readAgain:
        // The read model already holds the source's folder after a successful read; after a failed
        // read of a favourite it holds the favourite, so the entry points it back at what it names.
        if (!reading.model)
            return;
        // The folder comes from the snapshot, hence the one named in the label, even if the flow
        // has changed source since.
        if (state.source.isMail()) {
            reading.model->setAccount(state.source.account());
            reading.model->setMailbox(state.source.mailbox());
        }
        // The context is asked for at the moment of the read; without a callback the read gets a
        // default FlowContext.
        reading.model->read(reading.context ? reading.context() : FlowContext{});
        return;
    case Action::readFavorite: {
        // The index is checked against the snapshot's own list; -1, the default of entries that
        // name no favourite, is turned away here.
        if (entry.favorite < 0 || entry.favorite >= state.favorites.size())
            return;
        if (!reading.model)
            return;
        const FolderChoice& folder = state.favorites.at(entry.favorite);
        reading.model->setAccount(folder.account);
        reading.model->setMailbox(folder.mailbox);
        // The limit already in the model is brought into range before the read: 80 becomes 50,
        // while 20 stays as it is and is not written again.
        const int limit = reading.model->limit();
        if (clampedLimit(limit) != limit)
            reading.model->setLimit(clampedLimit(limit));
        reading.model->read(reading.context ? reading.context() : FlowContext{});
        return;
    }
    case Action::simulateNewMessage:
        // The focus is read from the live flow rather than the snapshot, as it may have moved or
        // gone since the menu was built; without one nothing happens.
        if (flow.filters()->focusedID())
            flow.sources()->simulateNewMessage(*flow.filters()->focusedID());
        return;
    case Action::resetDemo:
        flow.sources()->resetDemo();
        return;
    }
}

} // namespace SourceMenu
} // namespace Corvelle
