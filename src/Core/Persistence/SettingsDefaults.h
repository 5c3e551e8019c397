#pragma once

#include "Core/Persistence/Defaults.h"

#include <QSettings>
#include <memory>

namespace Corvelle {

// The user defaults of the application: a QSettings file in a registered JSON format that keeps
// value types. Each value is written as a one-key object naming its type, so an int reads back as
// an int, a double as a double and bytes as bytes:
//   {"flow.listWidth": {"double": 420}, "categories": {"data": "<base64>"},
//    "categoryDestinations": {"dict": {"k": {"string": "v"}}}, "AppleLanguages": {"array": [...]}}
// A list whose elements are all strings reads back as a QStringList, a dictionary whose values are
// all strings as a StringMap; anything else as QVariantList / QVariantMap.
//
// A value written by hand in plain JSON reads as its JSON type: a string, a number (an integer when
// written without fraction or exponent and inside 64 bits, else a double), a bool, an array of strings
// (QStringList) or an object of strings (StringMap), e.g. "ai.baseURL.openai": "http://127.0.0.1:8080/".
// A value this version cannot read is absent to the program. Every key the program does not set is
// written back exactly as the file holds it.
//
// A file that is not a JSON object, at opening or when a write finds it so, is moved aside under
// "<name>.unreadable" ("-2", "-3"... when taken) and logged; a write then holds every value this
// instance had. A link is kept: what it points to is copied aside, and writes go through the link.
// Only a regular file of at most maxFileBytes is read (the start would wait on anything else): a
// larger file, a pipe or a device at the path is moved aside like a file that is not JSON; behind a
// link it is left alone, neither read nor copied, and the values live in memory only. Every set and
// remove is written to disk at once, indented, or compact where the indented text would pass
// maxFileBytes; a write that would pass it even compact is not made (logged): the file stays as it was
// and the change lives in memory until a later write fits. A write the system refuses (a full disk, a
// read-only folder), or that cannot even start, leaves the file the same way and is logged once, with
// the system's reason when it gives one. The program never writes a file that it would refuse to
// read. Main thread only.
class SettingsDefaults final : public Defaults
{
public:
    explicit SettingsDefaults(const QString& filePath);
    ~SettingsDefaults() override;

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;
    // Reads the file again (a regular file of at most maxFileBytes, holding a JSON object) and
    // decodes `key` as value() would; anything else, a missing file included, gives an invalid value.
    // Without a regular file at the path, the value held in memory.
    QVariant valueOnDisk(const QString& key) const override;
    // The same read of the file at `filePath`, without opening the settings there: nothing is moved
    // aside, created or written (a launch that goes no further reads the running instance's file so).
    static QVariant valueInFile(const QString& filePath, const QString& key);
    // The largest settings file read, at opening and again later: the application's own settings take
    // a few kilobytes.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    QString filePath() const;

    // The registered format ("json"); registered on first use.
    static QSettings::Format format();
    // The defaults file of the application under the user's configuration folder.
    static QString standardFilePath();

private:
    // False when the file on disk is unreadable and could not be kept aside: nothing is written then.
    bool prepareWrite();
    // Writes what QSettings holds to the file; a save that fails, or cannot start although `changed`
    // says there is something to write, is logged once, with why.
    void save(bool changed);

    QString m_filePath;
    // Null when the path links to something that is not a regular file; m_unsaved holds the values.
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_unsaved;
};

} // namespace Corvelle
