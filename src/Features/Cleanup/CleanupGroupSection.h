#pragma once

#include "Core/Mail/CleanupTypes.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace Corvelle {

class CleanupModel;
class CleanupRowsModel;
class CleanupRowsList;
namespace DS {
class DSButton;
class DottedUnderlineLabel;
class SymbolView;
class TokenLabel;
} // namespace DS

// One candidate group of the results page: a header with the expand button, the kind's symbol and
// title, the group's count and size over its explanation, and the button that selects or clears the
// whole group; when the group is unfolded, its messages 120 at a time (a list of rows over a
// CleanupRowsModel, never more rows than shown) and, while some remain, the paging button with its
// note. Header, rows and paging do not react during a trash run. Expanded groups and the selection
// live in the clean-up model; the paging state lives as long as the section.
class CleanupGroupSection : public QWidget
{
    Q_OBJECT
public:
    // Named cleanupGroup-<the kind's raw value>; its list of rows is named cleanupRows.
    CleanupGroupSection(CleanupModel* model, CleanupGroup group, QWidget* parent = nullptr);

    // A new version of the group (after a trash run); the paging state stays.
    void setGroup(CleanupGroup group);

private:
    CleanupKind kind() const;
    void refreshHeader();
    void refreshSelection();
    void refreshExpanded();
    void refreshPaging();
    void refreshBusy();

    QPointer<CleanupModel> m_model;
    CleanupRowsModel* m_rows;
    QWidget* m_header;
    QAbstractButton* m_expand;
    DS::SymbolView* m_symbol;
    DS::TokenLabel* m_title;
    DS::TokenLabel* m_countLine;
    DS::TokenLabel* m_detail;
    DS::DSButton* m_select;
    CleanupRowsList* m_list;
    QWidget* m_pagingBlock;
    DS::DSButton* m_paging;
    DS::DottedUnderlineLabel* m_pagingNote;
};

} // namespace Corvelle
