#pragma once

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace Corvelle {

class ReviewProposalsModel;

// The review sheet's list, a view over its proposal model: one widget per row (a clickable proposal
// row, the "Écartés" header set apart from the proposals, a left-out message with its wrapping
// reason), kept in step with the model's row inserts, removes and changes, so that the rows and the
// scroll position stay as they are while the user types. Widgets rather than a delegate: the reasons
// wrap as labels do and the header is the kit's own widget. Clicking a proposal row makes it the
// review's current one. The model must outlive the view.
class ReviewProposalList : public QWidget
{
    Q_OBJECT
public:
    explicit ReviewProposalList(ReviewProposalsModel* model, QWidget* parent = nullptr);

private:
    void reset();
    void insert(int first, int last);
    void remove(int first, int last);
    void fill(int row);

    ReviewProposalsModel* m_model;
    QVBoxLayout* m_column = nullptr;
    QList<QWidget*> m_rows; // one per model row
};

} // namespace Corvelle
