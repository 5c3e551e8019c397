#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <optional>

// Whole-file saves and bounded reads of the files this application keeps for itself (the settings, the
// analysis cache, the mail store's indexes, id counter and selection).
//
// A save never reports success for bytes that did not reach the file (Qt 6.4's QSaveFile::commit()
// flushes its buffer while it closes, ignores a failure there, a full disk or a file-size limit, and
// renames the cut-short temporary file over the old one), and a file of one's own is never written
// through a link (QSaveFile follows a link it finds at the path, even one put there after a check).
// Such a save (Links::refuse) opens the file's folder, never through a link, and does every step in it
// by descriptor: a temporary file of no name is made there (O_TMPFILE), takes every byte, is synced,
// is given a fresh unguessable name beside the target (never one where something already is) and at
// once renamed over the name, which replaces whatever stands there, a link included, without writing
// through it; then the folder is synced. A process killed while it writes leaves nothing behind. Where
// the file system has no files of no name, the temporary file is made under its fresh name from the
// start. On any failure before that rename the temporary file is removed, the old file stays
// exactly as it was and the failure carries the system's own text ("No space left on device"); a
// failure to sync the folder is reported too, the new file then in place but not sure to outlast a
// crash. A save that follows a link the user made (Links::follow) goes through QSaveFile, past its
// buffer, each step checked.
//
// All functions are synchronous and may be called from any thread; they touch nothing but the paths
// given and the temporary file made beside the target (beside a followed link's target).
namespace Corvelle::FileSaves {

struct Failure
{
    enum class Kind
    {
        notRegular, // the path holds a link, a pipe, a device or a folder: left untouched, never read
        tooLarge,   // a regular file over the bound the reader gave: never read
        system      // the system refused a step: `reason` is its own text
    };
    Kind kind = Kind::system;
    QString path;
    QString reason;

    // "<path>: <reason>" for a system failure, "<path> is not a regular file", "<path> is too large to be
    // read".
    QString describe() const;
};

enum class Links
{
    refuse, // the path itself must be the regular file: a link there is refused (the store's own files)
    follow  // a link is followed to the regular file it names (a settings file linked on purpose)
};

struct SaveOptions
{
    Links links = Links::refuse;
    // Given to the new file before its first byte is written; otherwise the old file's, or for a file
    // that was not there what the process's umask leaves of 0666.
    std::optional<QFileDevice::Permissions> permissions;
};

// Replaces the file at `path` with `bytes`: through a temporary file beside it that takes every byte,
// is flushed and synced, and only then is renamed over the old one. The new file has the permissions
// asked for, else the old file's, else what the process's umask leaves of 0666. With Links::refuse a
// path that holds anything but a regular file (or nothing) is refused as notRegular before anything is
// written, and a folder of the path that is a link fails as a system failure ("Too many levels of
// symbolic links"). nullopt on success.
std::optional<Failure> save(const QString& path, const QByteArray& bytes, const SaveOptions& options = {});

// Writes all of `bytes` to `device` (opened by someone else, such as QSettings' own QSaveFile) and, for
// an open file, straight to its descriptor and synced: true only when every byte reached the file, so
// that the caller commits nothing cut short. On failure `*reason` (when given) is the system's text.
bool writeFully(QIODevice& device, const QByteArray& bytes, QString* reason = nullptr);

struct ReadResult
{
    enum class Status
    {
        ok,
        missing, // nothing at the path (or a folder on the way is missing)
        failed   // see `failure`: not a regular file, over the bound, or refused by the system
    };
    Status status = Status::missing;
    QByteArray bytes;
    Failure failure;

    bool ok() const { return status == Status::ok; }
};

// The whole of `path` when it is a regular file (with Links::follow, or a link to one) of at most
// `limit` bytes. A pipe is never waited on, a device never read, a folder never opened for reading:
// each is refused as notRegular at once; a larger file, or one that grows past the bound while it is
// read, is refused as tooLarge. With Links::refuse the file is looked at and opened in its folder, as a
// save does: a folder of the path that is a link fails as a system failure, never read through.
ReadResult readRegular(const QString& path, qint64 limit, Links links = Links::refuse);

} // namespace Corvelle::FileSaves
