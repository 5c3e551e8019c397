/*
 * Keeps a column of widgets in step with the rows of a model: a clickable button for a proposal, a
 * titled header, a two-line block for a left-out message. The model's reset, insert, remove and
 * data signals drive it, and a click goes back to the model as a row number. m_rows holds one
 * widget per model row in the same order, while the layout also holds a spacing before each header
 * and a closing stretch, so positions in the two can differ. Rows enter through insert, which
 * fills them; later data changes go through fill alone.
 */
#include "Features/Flow/ReviewProposalList.h"

#include "Core/Models/FlowRecords.h"
#include "Features/Flow/ReviewProposalsModel.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Icons.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;
using Kind = ReplyProposal::Status::Kind;
using RowKind = ReviewProposalsModel::RowKind;

// Off the spacing scale: an exclusion's subject stands 1 px above its reason.
constexpr int exclusionLineSpacing = 1;

// Kinds other than validated and failed, toReview among them, share the muted default colour.
Token statusToken(Kind kind)
{
    switch (kind) {
    case Kind::validated:
        return Token::ready;
    case Kind::failed:
        return Token::critical;
    default:
        return Token::textTertiary;
    }
}

// One proposal of the list: status symbol and name, the whole row clickable, the current one filled.
class ProposalRowButton : public QAbstractButton
{
public:
    explicit ProposalRowButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedHeight(28);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }
    // Matches the fixed height set in the constructor; the width is only a preference, since the
    // row expands.
    QSize sizeHint() const override { return QSize(200, 28); }

    // Copies what painting needs out of the model, so paintEvent never touches an index that may
    // have gone stale.
    void showRow(const QModelIndex& row)
    {
        m_name = row.data().toString();
        m_status = Kind(row.data(ReviewProposalsModel::StatusRole).toInt());
        m_current = row.data(ReviewProposalsModel::CurrentRole).toBool();
        m_symbol = row.data(ReviewProposalsModel::SymbolRole).toString();
        setAccessibleName(row.data(Qt::AccessibleTextRole).toString());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_current) {
            p.setPen(Qt::NoPen);
            p.setBrush(DS::Palette::selected());
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
        // Centred vertically: in a 28 px row the 14 px symbol starts at y = 7.
        const QRectF symbol(8, (height() - 14) / 2.0, 14, 14);
        DS::Icons::paint(p, symbol, m_symbol, DS::Palette::color(statusToken(m_status)));
        const QFont font = DS::Font::body();
        p.setFont(font);
        p.setPen(DS::Palette::text());
        // The text starts at 30 (8 margin, 14 symbol, 8 gap) and stops 8 px short of the right
        // edge, hence 38: a 200 px row leaves 162 px before the name is elided.
        const QRect text(30, 0, width() - 38, height());
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(font).elidedText(m_name, Qt::ElideRight, text.width()));
    }

private:
    QString m_name;
    Kind m_status = Kind::toReview;
    bool m_current = false;
    QString m_symbol;
};

// A left-out message: its subject on one line, its reason wrapping under it. Not clickable.
class ExclusionBlock : public QWidget
{
public:
    explicit ExclusionBlock(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("exclusion"));
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, DS::Space::xs, 0, DS::Space::xs);
        v->setSpacing(exclusionLineSpacing);
        m_subject = DS::label(QString(), Token::text, DS::Font::secondary(), DS::LabelTrait::cut, this);
        m_reason = DS::label(QString(), Token::textTertiary, DS::Font::meta(), DS::LabelTrait::wraps, this);
        v->addWidget(m_subject);
        v->addWidget(m_reason);
    }
    void showRow(const QModelIndex& row)
    {
        m_subject->setText(row.data().toString());
        m_reason->setText(row.data(ReviewProposalsModel::ReasonRole).toString());
    }

private:
    DS::TokenLabel* m_subject;
    DS::TokenLabel* m_reason;
};

} // namespace

ReviewProposalList::ReviewProposalList(ReviewProposalsModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("proposalRows"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(DS::Space::m, DS::Space::m, DS::Space::m, DS::Space::m);
    m_column->setSpacing(DS::Space::xxs);
    // The stretch stays last because rows are inserted by position ahead of it; it keeps them
    // packed at the top.
    m_column->addStretch(1);
    connect(model, &QAbstractItemModel::modelReset, this, &ReviewProposalList::reset);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { insert(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { remove(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    fill(row);
            });
    // Picks up rows the model already held before the signals were connected.
    reset();
}

// On modelReset the model already has its new content, so the old widgets are counted from m_rows,
// not from the model.
void ReviewProposalList::reset()
{
    if (!m_rows.isEmpty())
        remove(0, int(m_rows.size() - 1));
    if (const int count = m_model->rowCount(); count > 0)
        insert(0, count - 1);
}

// Expects the model to hold rows first to last already, and m_rows to match it up to first. Going
// upwards matters: each row is placed after the widget of the one before.
void ReviewProposalList::insert(int first, int last)
{
    for (int row = first; row <= last; ++row) {
        // Each row goes in after the widget of the row before it (the header after its spacing).
        int at = row == 0 ? 0 : m_column->indexOf(m_rows.at(row - 1)) + 1;
        QWidget* widget = nullptr;
        switch (m_model->kind(row)) {
        case RowKind::proposal: {
            auto* button = new ProposalRowButton(this);
            button->setObjectName(QStringLiteral("proposalRow"));
            // The row is looked up at click time, because insertions and removals above the button
            // shift its number.
            connect(button, &QAbstractButton::clicked, this,
                    [this, button] { m_model->choose(int(m_rows.indexOf(button))); });
            widget = button;
            break;
        }
        // With three proposals above, at is 3: the spacing takes position 3 and the header 4.
        // Later rows count from the header's widget, so the extra item does not throw them off.
        case RowKind::header:
            // Set apart from the proposals above. The kit looks its title up again: a title already
            // translated finds no entry and stays as it is.
            m_column->insertSpacing(at++, DS::Space::l);
            widget = new DS::DSSectionHeader(m_model->index(row).data().toString(), nullptr, this);
            break;
        case RowKind::exclusion:
            widget = new ExclusionBlock(this);
            break;
        }
        // Must come before fill, which finds the widget through m_rows.
        m_rows.insert(row, widget);
        m_column->insertWidget(at, widget);
        fill(row);
        widget->show();
    }
}

// Runs from last to first so that taking one row leaves the numbers of those still to go
// unchanged.
void ReviewProposalList::remove(int first, int last)
{
    for (int row = last; row >= first; --row) {
        QWidget* widget = m_rows.takeAt(row);
        // Read before the widget leaves the layout, after which indexOf would return -1.
        const int at = m_column->indexOf(widget);
        m_column->removeWidget(widget);
        // The widget's own type is tested because the model no longer has the row. With the header
        // gone from position 4, its spacing is still at 3; takeAt hands over ownership, hence the
        // delete.
        if (qobject_cast<DS::DSSectionHeader*>(widget))
            delete m_column->takeAt(at - 1); // its spacing
        // Out of the tree at once, deleted once whatever signal is under way has returned.
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }
}

// The casts rely on a row keeping the kind it was inserted with: a data change may alter its
// content but not its kind.
void ReviewProposalList::fill(int row)
{
    const QModelIndex index = m_model->index(row);
    QWidget* widget = m_rows.at(row);
    switch (m_model->kind(row)) {
    case RowKind::proposal:
        static_cast<ProposalRowButton*>(widget)->showRow(index);
        break;
    case RowKind::header:
        break; // a fixed title
    case RowKind::exclusion:
        static_cast<ExclusionBlock*>(widget)->showRow(index);
        break;
    }
}

} // namespace Corvelle
