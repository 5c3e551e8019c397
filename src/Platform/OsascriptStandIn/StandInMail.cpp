#include "Platform/OsascriptStandIn/StandInMail.h"

#include "Core/Mail/MailScriptSupport.h"
#include "Core/Support/Text.h"
#include "Platform/MailStandIn/MessageText.h"

namespace Corvelle::OsascriptStandIn::StandInMail {

Box targetBox(ProgramContext& context, const QString& account, const QString& path)
{
    const QString description = account.isEmpty()
                                    ? QStringLiteral("mailbox \"%1\"").arg(path)
                                    : QStringLiteral("mailbox \"%1\" of account \"%2\"").arg(path, account);
    const QString failure = QStringLiteral("Mail got an error: Can't get %1.").arg(description);
    context.sendRequests(1);
    try {
        if (!context.store().account(account))
            throw ScriptFailure(-1728, failure);
        if (!context.store().hasFolder(account, path))
            throw ScriptFailure(-1728, failure);
    } catch (const MailStandIn::StoreError&) {
        throw ScriptFailure(-1728, failure);
    }
    return Box{account, path};
}

QList<MailStandIn::MessageRecord> messages(ProgramContext& context, const Box& box)
{
    for (const MailStandIn::FolderRecord& folder : context.store().folders(box.account)) {
        if (folder.path == box.folder && folder.isContainer)
            return {};
    }
    return context.store().messages(box.account, box.folder);
}

std::optional<QString> source(ProgramContext& context, const Box& box,
                              const MailStandIn::MessageRecord& message)
{
    QByteArray raw;
    try {
        raw = context.store().rawMessage(box.account, box.folder, message);
    } catch (const MailStandIn::StoreError&) {
        return std::nullopt;
    }
    return MailStandIn::MessageText::sourceText(raw);
}

std::pair<QString, bool> capped(const QString& source, qint64 cap)
{
    // `length of src` and `text 1 thru cap of src` count characters as a reader sees them (a surrogate
    // pair, a letter with its accents, CR LF are one each), never UTF-16 units. No text has more
    // characters than units, so only a longer one is walked, and only over a window that grows until
    // the cap-th boundary is known: a boundary depends on nothing past the character after it.
    if (source.size() <= cap)
        return {source, false};
    if (cap <= 0)
        return {QString(), true};
    for (qsizetype window = cap + 64;; window *= 2) {
        if (window >= source.size()) {
            const QString prefix = Text::graphemePrefix(source, cap);
            return {prefix, prefix.size() < source.size()};
        }
        const qsizetype end = Text::graphemePrefix(QStringView(source).first(window).toString(), cap).size();
        if (end < window - 1) // not at the window's last unit, which may be half of a pair
            return {source.first(end), true};
    }
}

QString boxPath(ProgramContext& context, const QString& folderPath)
{
    constexpr int maximumSteps = 12;
    QStringList components = folderPath.split(u'/');
    if (components.size() > maximumSteps + 1)
        components = components.mid(components.size() - (maximumSteps + 1));
    const int steps = int(components.size()) - 1;
    context.sendRequests(1 + 3 * steps + (steps < maximumSteps ? 2 : 0));
    for (QString& component : components)
        component = ProgramContext::cleanName(component);
    return components.join(u'/');
}

QStringList boxPaths(ProgramContext& context, const QString& account)
{
    context.sendRequests(1);
    QStringList paths;
    for (const MailStandIn::FolderRecord& folder : context.store().folders(account)) {
        if (!folder.isContainer)
            paths.append(boxPath(context, folder.path));
    }
    return paths;
}

std::pair<qint64, qint64> integerPair(const QString& argument)
{
    const QStringList items = ProgramContext::textItems(argument, u':');
    const qint64 first = ProgramContext::asInteger(items.value(0));
    if (items.size() < 2)
        throw ScriptFailure(-1728, QStringLiteral("Can't get item 2 of {\"%1\"}.").arg(items.value(0)));
    return {first, ProgramContext::asInteger(items[1])};
}

QString sourceRecord(ProgramContext& context, const Box& box, const MailStandIn::MessageRecord& message,
                     qint64 cap)
{
    const auto [text, cut] = capped(source(context, box, message).value_or(QString()), cap);
    return QString::number(message.id) + MailScripts::unitSeparator +
           (cut ? QStringLiteral("true") : QStringLiteral("false")) + MailScripts::unitSeparator +
           ProgramContext::scrub(text);
}

} // namespace Corvelle::OsascriptStandIn::StandInMail
