#pragma once

#include "Features/Shared/LinkButton.h"
#include "Features/Shared/TokenLabel.h"
#include "support/NamedChild.h"

#include <QLabel>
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

// The texts of the settings components (SettingsComponents.h), read from the labels that show them. A
// note that is missing or hidden reads empty (a component makes its note once it has one); a test that
// reads one empty reads one that is there too.
inline QString shownNote(const QWidget* component, const QString& name)
{
    const auto* note = Testing::shownChild<QLabel>(component, name, Qt::FindDirectChildrenOnly);
    return note ? note->text() : QString();
}
inline QString pageTitle(const QWidget* page)
{
    return Testing::namedChild<QLabel>(page, u"settingsPageTitle"_qs)->text();
}
inline QString groupTitle(const QWidget* group)
{
    return Testing::namedChild<QLabel>(group, u"settingsGroupTitle"_qs)->text();
}
inline QString groupNote(const QWidget* group)
{
    return shownNote(group, u"settingsGroupNote"_qs);
}
inline QString rowTitle(const QWidget* row)
{
    return Testing::namedChild<QLabel>(row, u"settingsRowTitle"_qs)->text();
}
inline QString rowNote(const QWidget* row)
{
    return shownNote(row, u"settingsRowNote"_qs);
}
inline QString noteText(const QWidget* note)
{
    return Testing::namedChild<QLabel>(note, u"settingsNoteText"_qs)->text();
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
