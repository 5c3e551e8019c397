// corvelle-mail: the shell side of the Mail stand-in. It writes the sample store and lets a person act
// on the store as they would in Mail ("select a message"), so the application can be tried by hand.
//
//   corvelle-mail seed [--now <ISO date>]                       write the sample store
//   corvelle-mail seed --account <name> --folder <path> --count <n> [--seed <s>] [--now <ISO date>]
//                                                                add generated messages to one folder
//   corvelle-mail select [--viewer <n>] [--message-id <id>]... [<id>]...
//                                                                set the application selection, or viewer n's
//   corvelle-mail list <account> <folder>                        ids, dates, flags and Message-IDs of a
//   folder
//   corvelle-mail compose [--sessions <n>]                       compose windows with the extension's panel
//   corvelle-mail decide-action <message file>                   asks the extension for the message's action
//
// The store commands take --store <dir>; otherwise CORVELLE_MAIL_STORE or the default store is used. The
// extension commands run the extension in a process of its own, as Mail does: CORVELLE_EXTENSION, or
// CorvelleExtension beside this program.

#include "Platform/MailStandIn/MailStore.h"
#include "Platform/MailStandIn/SampleStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <cstdio>

using namespace Corvelle::MailStandIn;

namespace {

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

int usage()
{
    err() << "usage: corvelle-mail [--store <dir>] seed [--now <date>] [--account <name> --folder <path> "
             "--count <n> "
             "[--seed <s>]]\n"
             "       corvelle-mail [--store <dir>] select [--viewer <n>] [--message-id <id>]... [<id>]...\n"
             "       corvelle-mail [--store <dir>] list <account> <folder>\n"
             "       corvelle-mail compose [--sessions <n>]\n"
             "       corvelle-mail decide-action <message file>\n";
    err().flush();
    return 2;
}

struct Options
{
    QString store;
    QString command;
    QStringList positional;
    QMultiHash<QString, QString> named;
};

std::optional<Options> parse(const QStringList& args)
{
    Options o;
    static const QStringList valued = {
        QStringLiteral("--store"),  QStringLiteral("--now"),        QStringLiteral("--account"),
        QStringLiteral("--folder"), QStringLiteral("--count"),      QStringLiteral("--seed"),
        QStringLiteral("--viewer"), QStringLiteral("--message-id"), QStringLiteral("--sessions")};
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--")) {
            o.positional.append(args.mid(i + 1));
            break;
        }
        if (valued.contains(a)) {
            if (i + 1 >= args.size())
                return std::nullopt;
            o.named.insert(a, args.at(++i));
        } else if (a.startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else if (o.command.isEmpty()) {
            o.command = a;
        } else {
            o.positional.append(a);
        }
    }
    o.store = o.named.value(QStringLiteral("--store"));
    return o;
}

QDateTime referenceNow(const Options& o)
{
    const QString given = o.named.value(QStringLiteral("--now"));
    if (!given.isEmpty()) {
        QDateTime d = QDateTime::fromString(given, Qt::ISODate);
        if (!d.isValid())
            d = QDateTime(QDate::fromString(given, Qt::ISODate), QTime(9, 0), Qt::UTC);
        return d.toUTC();
    }
    // The same sample all day long.
    return QDateTime(QDate::currentDate(), QTime(9, 0), Qt::UTC);
}

int seed(MailStore& store, const Options& o)
{
    const QDateTime now = referenceNow(o);
    if (!now.isValid()) {
        err() << "corvelle-mail: invalid --now date\n";
        return 2;
    }
    if (o.named.contains(QStringLiteral("--folder"))) {
        bool ok = false;
        const int count = o.named.value(QStringLiteral("--count")).toInt(&ok);
        if (!ok || count < 0 || !o.named.contains(QStringLiteral("--account")))
            return usage();
        const quint32 s =
            o.named.contains(QStringLiteral("--seed")) ? o.named.value(QStringLiteral("--seed")).toUInt() : 1;
        const QList<qint64> ids =
            SampleStore::generate(store, o.named.value(QStringLiteral("--account")),
                                  o.named.value(QStringLiteral("--folder")), count, now, s);
        out() << ids.size() << " messages added\n";
        return 0;
    }
    // Seeding writes the store's account list: over a plain Maildir tree it would hide that tree's own
    // accounts, so only an absent or empty folder is seeded.
    if (store.exists() &&
        !QDir(store.root()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        err() << "corvelle-mail: a mail store already exists at " << store.root() << "\n";
        return 1;
    }
    SampleStore::seed(store, now);
    out() << "sample store written to " << store.root() << "\n";
    return 0;
}

int select(MailStore& store, const Options& o)
{
    QList<qint64> ids;
    for (const QString& p : o.positional) {
        bool ok = false;
        const qint64 id = p.toLongLong(&ok);
        if (!ok || id <= 0) {
            err() << "corvelle-mail: not a message id: " << p << "\n";
            return 2;
        }
        ids.append(id);
    }
    const QStringList wanted = o.named.values(QStringLiteral("--message-id"));
    if (!wanted.isEmpty()) {
        for (const AccountRecord& a : store.accounts()) {
            for (const FolderRecord& f : store.folders(a.name)) {
                if (f.isContainer)
                    continue;
                try {
                    for (const MessageRecord& r : store.messages(a.name, f.path)) {
                        if (wanted.contains(r.messageId))
                            ids.append(r.id);
                    }
                } catch (const StoreError& e) {
                    // A folder the store refuses to read is skipped; the search goes on in the others.
                    err() << "corvelle-mail: skipped " << f.path << ": " << e.message() << "\n";
                }
            }
        }
    }
    Selection s = store.selection();
    if (o.named.contains(QStringLiteral("--viewer"))) {
        bool ok = false;
        const int viewer = o.named.value(QStringLiteral("--viewer")).toInt(&ok);
        if (!ok || viewer < 1 || viewer > 64)
            return usage();
        while (s.viewers.size() < viewer)
            s.viewers.append(std::nullopt);
        s.viewers[viewer - 1] = ids;
    } else {
        s.application = ids;
    }
    store.setSelection(s);
    out() << ids.size() << " message(s) selected\n";
    return 0;
}

int list(MailStore& store, const Options& o)
{
    if (o.positional.size() != 2)
        return usage();
    for (const MessageRecord& r : store.messages(o.positional.at(0), o.positional.at(1))) {
        out() << r.id << '\t'
              << (r.dateReceived ? r.dateReceived->toString(Qt::ISODate) : QStringLiteral("-")) << '\t'
              << (r.flagged ? "flagged" : "-") << '\t' << r.messageId << '\n';
    }
    return 0;
}

// Starts the extension with Mail's request and waits for it; its output and exit status are ours.
int runExtension(const Options& o)
{
    QStringList request{o.command};
    if (o.command == QLatin1String("compose")) {
        if (!o.positional.isEmpty() || o.named.count(QStringLiteral("--sessions")) > 1)
            return usage();
        if (o.named.contains(QStringLiteral("--sessions")))
            request << QStringLiteral("--sessions") << o.named.value(QStringLiteral("--sessions"));
    } else {
        if (o.positional.size() != 1 || o.named.contains(QStringLiteral("--sessions")))
            return usage();
        request << o.positional.at(0);
    }
    QString program = qEnvironmentVariable("CORVELLE_EXTENSION");
    if (program.isEmpty())
        program = QDir(QCoreApplication::applicationDirPath())
                      .absoluteFilePath(QStringLiteral("CorvelleExtension"));
    QProcess extension;
    extension.setProcessChannelMode(QProcess::ForwardedChannels);
    extension.setInputChannelMode(QProcess::ForwardedInputChannel);
    extension.start(program, request);
    if (!extension.waitForStarted(-1)) {
        err() << "corvelle-mail: cannot start the extension " << program << ": " << extension.errorString()
              << "\n";
        return 1;
    }
    extension.waitForFinished(-1);
    if (extension.exitStatus() != QProcess::NormalExit) {
        err() << "corvelle-mail: the extension ended abnormally\n";
        return 1;
    }
    return extension.exitCode();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(QCoreApplication::arguments());
    if (!options || options->command.isEmpty())
        return usage();
    if (options->command == QLatin1String("compose") || options->command == QLatin1String("decide-action"))
        return runExtension(*options);
    MailStore store(options->store.isEmpty() ? MailStore::defaultRoot() : options->store);
    try {
        if (options->command == QLatin1String("seed"))
            return seed(store, *options);
        if (!store.exists()) {
            err() << "corvelle-mail: no mail store at " << store.root() << "\n";
            return 1;
        }
        if (options->command == QLatin1String("select"))
            return select(store, *options);
        if (options->command == QLatin1String("list"))
            return list(store, *options);
    } catch (const StoreError& e) {
        err() << "corvelle-mail: " << e.message() << "\n";
        return 1;
    }
    return usage();
}
