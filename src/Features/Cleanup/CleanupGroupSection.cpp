/*
 * Builds one foldable group of clean-up candidates, with its header, rows and paging block, and
 * keeps it up to date. Clicks go to the clean-up model (unfold, select) or to the rows model (show
 * more) and do not change the widgets themselves; signals from those models call the refresh
 * methods, which read the current state again. The constructor connects these signals and then
 * runs the refreshes once by hand. If the clean-up model is gone, the section shows as folded, not
 * selected and idle.
 */
#include "Features/Cleanup/CleanupGroupSection.h"

#include "Features/Cleanup/CleanupModel.h"
#include "Features/Cleanup/CleanupPresentation.h"
#include "Features/Cleanup/CleanupRowDelegate.h"
#include "Features/Cleanup/CleanupRowsModel.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Disclosure.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;

// The header's chevron is 24 px wide.
constexpr int kChevronWidth = 24;
// The rows and the paging block start under the group's title: past the chevron and the header's gap.
constexpr int kUnderTitle = kChevronWidth + DS::Space::l;

DS::DSButtonStyle smallStyle(DS::DSButtonKind kind)
{
    DS::DSButtonStyle style;
    style.kind = kind;
    style.isSmall = true;
    return style;
}

} // namespace

CleanupGroupSection::CleanupGroupSection(CleanupModel* model, CleanupGroup group, QWidget* parent)
    : QWidget(parent), m_model(model), m_rows(new CleanupRowsModel(model, std::move(group), this))
{
    // The initialiser has moved the group into the rows model, and the section keeps no other
    // copy; kind() therefore works only once m_rows exists.
    setObjectName(QStringLiteral("cleanupGroup-%1").arg(CleanupKinds::rawValue(kind())));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // --- header
    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, DS::Space::l, 0, DS::Space::l);
    header->setSpacing(DS::Space::l);
    // The chevron that unfolds the group, pointing down while it is unfolded.
    m_expand = new DS::Disclosure(QString(), m_header);
    m_expand->setObjectName(QStringLiteral("expandButton"));
    header->addWidget(m_expand, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(DS::Space::xxs);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(DS::Space::m);
    m_symbol =
        new DS::SymbolView(CleanupPresentation::groupSymbol(kind()), Token::textSecondary, 14, m_header);
    m_title = DS::label(CleanupKinds::title(kind()), Token::text, DS::Font::strong(), DS::LabelTrait::cut,
                        m_header);
    m_title->setObjectName(QStringLiteral("groupTitle"));
    // In a narrow pane the title gives way ("…") so that the count and the selection button stay whole;
    // given the room it keeps its own width and the row's stretch takes the rest.
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_countLine = DS::label({}, Token::textTertiary, DS::Font::secondary(), {}, m_header);
    m_countLine->setObjectName(QStringLiteral("groupHeaderLine"));
    titleRow->addWidget(m_symbol, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_title, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_countLine, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    m_detail = DS::label({}, Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::wraps, m_header);
    texts->addWidget(m_detail);
    header->addLayout(texts, 1);
    header->addSpacing(DS::Space::m);
    m_select = new DS::DSButton({}, smallStyle(DS::DSButtonKind::secondary), m_header);
    m_select->setObjectName(QStringLiteral("selectGroupButton"));
    header->addWidget(m_select, 0, Qt::AlignTop);
    column->addWidget(m_header);

    // --- rows
    m_list = new CleanupRowsList(this);
    m_list->setObjectName(QStringLiteral("cleanupRows"));
    m_list->setModel(m_rows);
    m_list->setContentsMargins(0, 0, 0, 0);
    auto* rowsBox = new QHBoxLayout;
    rowsBox->setContentsMargins(kUnderTitle, 0, 0, 0);
    rowsBox->addWidget(m_list);
    column->addLayout(rowsBox);

    // --- paging
    m_pagingBlock = new QWidget(this);
    auto* paging = new QVBoxLayout(m_pagingBlock);
    paging->setContentsMargins(kUnderTitle, 0, 0, DS::Space::l);
    paging->setSpacing(DS::Space::xs);
    m_paging = new DS::DSButton({}, smallStyle(DS::DSButtonKind::ghost), m_pagingBlock);
    m_paging->setObjectName(QStringLiteral("pagingButton"));
    paging->addWidget(m_paging, 0, Qt::AlignLeft);
    m_pagingNote = DS::dsWarning({}, std::nullopt, DS::Font::meta(), m_pagingBlock);
    m_pagingNote->setObjectName(QStringLiteral("pagingNote"));
    m_pagingNote->setLineSpacing(DS::Space::xs);
    paging->addWidget(m_pagingNote);
    column->addWidget(m_pagingBlock);

    connect(m_expand, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->toggleExpanded(kind());
    });
    connect(m_select, &QAbstractButton::clicked, this, [this] {
        // The whole group is passed, not just the rows on show: with 300 messages and 120 of them
        // displayed, a click selects all 300.
        if (m_model)
            m_model->toggle(m_rows->group());
    });
    connect(m_paging, &QAbstractButton::clicked, this, [this] { m_rows->showMore(); });
    m_list->setToggle([this](int row) {
        const MailboxMessage* message = m_rows->message(row);
        // A missing message, a destroyed model or a trash run leaves the selection alone. The
        // phase is tested here as well, besides refreshBusy() disabling the list.
        if (m_model && message && !m_model->phase().isTrashing())
            m_model->toggle(*message);
    });
    connect(m_rows, &CleanupRowsModel::pagingChanged, this, [this] {
        refreshPaging();
        refreshHeader();
    });
    if (model) {
        connect(model, &CleanupModel::selectionChanged, this, &CleanupGroupSection::refreshSelection);
        connect(model, &CleanupModel::expandedChanged, this, &CleanupGroupSection::refreshExpanded);
        connect(model, &CleanupModel::phaseChanged, this, &CleanupGroupSection::refreshBusy);
    }
    // The model's signals report changes only, so the state it already has at construction must be
    // read once here.
    refreshHeader();
    refreshSelection();
    refreshExpanded();
    refreshBusy();
}

CleanupKind CleanupGroupSection::kind() const
{
    return m_rows->group().kind;
}

void CleanupGroupSection::setGroup(CleanupGroup group)
{
    // The count line, the explanation and the paging block are not refreshed here; they follow the
    // rows model's pagingChanged.
    m_rows->setGroup(std::move(group));
    // The button's label depends on the group's size and on whether all of it is selected, and
    // both can differ for the new group without a further selectionChanged.
    refreshSelection();
}

void CleanupGroupSection::refreshHeader()
{
    const CleanupGroup& group = m_rows->group();
    m_countLine->setText(CleanupPresentation::groupHeaderLine(group));
    m_detail->setText(group.detail);
}

void CleanupGroupSection::refreshSelection()
{
    const CleanupGroup& group = m_rows->group();
    // CleanupModel::toggle() uses the same test to choose between selecting and clearing, so the
    // label matches what a click will do. An empty group does not count as fully selected.
    const bool full = m_model && m_model->isFullySelected(group);
    m_select->setText(CleanupPresentation::groupSelectLabel(group.messages.size(), full));
    m_select->setButtonStyle(smallStyle(full ? DS::DSButtonKind::ghost : DS::DSButtonKind::secondary));
}

void CleanupGroupSection::refreshExpanded()
{
    const bool expanded = m_model && m_model->expanded().contains(kind());
    // The member is declared as a plain button, and the cast holds because the constructor creates
    // a DS::Disclosure; change the two together.
    static_cast<DS::Disclosure*>(m_expand)->setOpen(expanded);
    // The chevron has no text of its own, so this name is what describes it. It is set before the
    // tooltip, which copies it.
    m_expand->setAccessibleName(CleanupPresentation::expandAccessibilityLabel(kind(), expanded));
    m_expand->setToolTip(m_expand->accessibleName());
    m_list->setVisible(expanded);
    // The paging block also depends on the unfolded state; without this call it would stay visible
    // under a folded group.
    refreshPaging();
}

void CleanupGroupSection::refreshPaging()
{
    m_list->updateHeight();
    const bool expanded = m_model && m_model->expanded().contains(kind());
    const qint64 remaining = m_rows->remaining();
    // With 300 messages shown 120 at a time, 180 and then 60 remain; after the second click
    // nothing remains and the block disappears.
    m_pagingBlock->setVisible(expanded && remaining > 0);
    m_paging->setText(CleanupPresentation::pagingButtonText(remaining));
    m_pagingNote->setText(CleanupPresentation::pagingNote(m_rows->group().messages.size()));
}

void CleanupGroupSection::refreshBusy()
{
    const bool busy = m_model && m_model->phase().isTrashing();
    // Qt disables children along with their parent, so this also covers the chevron and the
    // selection button. In the paging block only the button is disabled, and the note keeps its
    // normal look.
    m_header->setEnabled(!busy);
    m_list->setEnabled(!busy);
    m_paging->setEnabled(!busy);
}

} // namespace Corvelle
