#pragma once

#include "Features/Settings/AdminPresentation.h"

#include <QWidget>

class QVBoxLayout;

namespace Corvelle {

namespace DS {
class TokenLabel;
}

// The result block of one tested setting on the administration page: header with the verdict,
// counters, costs, cache check, missed urgencies, errors and one line per answered reference message.
// Its texts can be selected and copied. Updating it with a block whose answered messages extend the
// ones shown only adds the new lines, so a run that fills the block case by case stays cheap.
class BenchResultView final : public QWidget
{
    Q_OBJECT
public:
    explicit BenchResultView(const AdminPresentation::ResultBlock& block, QWidget* parent = nullptr);

    void setBlock(const AdminPresentation::ResultBlock& block);
    const AdminPresentation::ResultBlock& block() const { return m_block; }

private:
    void showHead();
    void appendCases(qsizetype from);

    AdminPresentation::ResultBlock m_block;
    // The head's labels are made once and updated in place, so that a selection survives the run.
    DS::TokenLabel* m_title = nullptr;
    DS::TokenLabel* m_verdict = nullptr;
    DS::TokenLabel* m_counters = nullptr;
    DS::TokenLabel* m_costs = nullptr;
    DS::TokenLabel* m_cacheCheck = nullptr;
    DS::TokenLabel* m_missed = nullptr;
    QVBoxLayout* m_errors = nullptr;
    QVBoxLayout* m_cases = nullptr; // one line per answered message
};

} // namespace Corvelle
