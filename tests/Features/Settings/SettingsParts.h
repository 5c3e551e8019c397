#pragma once

#include "Features/Shared/LinkButton.h"
#include "Features/Shared/TokenLabel.h"
#include "support/NamedChild.h"

#include <QLineEdit>
#include <QWidget>

// The parts of the settings screens the tests reach, by the names the screens give them.
namespace SettingsParts {

inline QLineEdit* keyField(const QWidget* section)
{
    return Testing::namedChild<QLineEdit>(section, u"keyField"_qs);
}
inline Corvelle::DS::TokenLabel* statusLabel(const QWidget* section)
{
    return Testing::namedChild<Corvelle::DS::TokenLabel>(section, u"statusLabel"_qs);
}
inline Corvelle::DS::SymbolView* statusSymbol(const QWidget* section)
{
    return Testing::namedChild<Corvelle::DS::SymbolView>(section, u"statusSymbol"_qs);
}
inline QWidget* activityIndicator(const QWidget* section)
{
    return Testing::namedChild<QWidget>(section, u"activityIndicator"_qs);
}
inline Corvelle::DS::LinkButton* billingLink(const QWidget* section)
{
    return Testing::namedChild<Corvelle::DS::LinkButton>(section, u"billingLink"_qs);
}

// The page a settings panel shows now: the one not hidden in its page area (a page it replaced is
// hidden until it goes).
inline QWidget* shownPage(const QWidget* panel)
{
    const auto* area = Testing::namedChild<QWidget>(panel, u"settingsPageArea"_qs);
    for (QWidget* page : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!page->isHidden())
            return page;
    }
    return nullptr;
}

} // namespace SettingsParts
