#include "Features/Shared/Disclosure.h"

namespace Corvelle::DS {

namespace {
QString chevron(bool open)
{
    return open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}
} // namespace

Disclosure::Disclosure(const QString& title, QWidget* parent)
    : DSButton(title, DSButtonStyle{DSButtonKind::ghost, true}, parent)
{
    setCheckable(true);
    setSymbol(chevron(false));
    if (title.isEmpty()) {
        // Alone, the chevron is the whole target: a 24 px square with a 14 px chevron.
        setFixedSize(24, 24);
        setSymbolSize(14);
    }
    connect(this, &QAbstractButton::toggled, this, [this](bool open) { setSymbol(chevron(open)); });
}

} // namespace Corvelle::DS
