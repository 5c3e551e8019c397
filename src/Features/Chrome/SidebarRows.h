#pragma once

#include <Qt>

// The rows of a list drawn like the sidebar, as its delegate (SidebarDelegate) reads them: the
// sidebar's own (SidebarModel) and the settings panel's pane list give these roles.
namespace Corvelle::SidebarRows {

enum class Kind
{
    header,
    queue,
    nature,
    tool
};

enum Role
{
    KindRole = Qt::UserRole + 1, // int: Kind
    SymbolRole,                  // QString: symbol name; empty for a header
    CountRole,                   // int: shown as a badge from 1; 0 for headers and tools
    SelectedRole,                // bool: the row is the current destination
    DestinationRole,             // Corvelle::Destination; invalid for a header (SidebarModel's rows)
    AcceptsDropRole,             // bool: one of the three queue rows that take drops
    DropHighlightRole,           // bool: a drag hovers over this drop row
};

} // namespace Corvelle::SidebarRows
