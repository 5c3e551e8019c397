#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

// The seam between the in-process Mail library and whatever runs its handlers: a script host compiles
// the library text and runs one handler per call, answering descriptor-like values. The stand-in host
// (Platform/MailStandIn) is the implementation on this platform.
namespace Corvelle {

// A value as an Apple event carries it: missing value, Boolean, integer, real, text or list.
class ScriptDescriptor
{
public:
    enum class Type
    {
        missing,
        boolean,
        integer,
        real,
        text,
        list
    };

    ScriptDescriptor() = default; // missing value
    static ScriptDescriptor missing() { return {}; }
    static ScriptDescriptor boolean(bool value);
    static ScriptDescriptor integer(qint64 value);
    static ScriptDescriptor real(double value);
    static ScriptDescriptor text(QString value);
    static ScriptDescriptor list(QList<ScriptDescriptor> items);

    Type type() const { return m_type; }
    bool isMissing() const { return m_type == Type::missing; }

    // The value coerced to text: text as it is, numbers in decimal, Booleans "true"/"false";
    // nullopt for missing value and lists.
    std::optional<QString> stringValue() const;
    // Booleans as they are, integers other than 0 are true; false otherwise.
    bool booleanValue() const;
    // Integers (clamped to 32 bits), reals truncated, texts holding an integer; 0 otherwise.
    qint32 int32Value() const;
    // Items of a list; 0 for any other value.
    qsizetype numberOfItems() const;
    // The item at a 1-based index; nullopt out of range or when this is no list.
    std::optional<ScriptDescriptor> atIndex(qsizetype oneBased) const;

    // Defined out of line: QList's own comparison needs the element type complete.
    bool operator==(const ScriptDescriptor& other) const;

private:
    Type m_type = Type::missing;
    bool m_bool = false;
    qint64 m_int = 0;
    double m_real = 0;
    QString m_text;
    QList<ScriptDescriptor> m_items;
};

// Keys of the error dictionary a script host reports (number and message of the script error).
namespace ScriptErrorKeys {
inline const QString number = QStringLiteral("NSAppleScriptErrorNumber");
inline const QString message = QStringLiteral("NSAppleScriptErrorMessage");
} // namespace ScriptErrorKeys

// One script object created from a program text.
class HostScript
{
public:
    virtual ~HostScript() = default;
    // Compiles the text. On failure returns false and may fill `errorInfo`.
    virtual bool compile(std::optional<QVariantMap>& errorInfo) = 0;
    // Runs the subroutine `handler` with the arguments of the list descriptor `arguments` (the
    // AppleScript subroutine call event). Returns the handler's result, or nullopt on failure with
    // `errorInfo` filled when the host knows the error.
    virtual std::optional<ScriptDescriptor> executeSubroutine(const QString& handler,
                                                              const ScriptDescriptor& arguments,
                                                              std::optional<QVariantMap>& errorInfo) = 0;
};

class ScriptHost
{
public:
    virtual ~ScriptHost() = default;
    // A script object over the program text; nullptr when none can be created.
    virtual std::unique_ptr<HostScript> makeScript(const QString& source) = 0;
};

} // namespace Corvelle
