/*
 * Lays out one result block as a column: a header with title and verdict, four text lines, then
 * two nested layouts, one for errors and one for answered cases. The constructor creates the
 * head's labels empty and lets showHead() fill them, so the first display and later updates share
 * one path. showHead() and appendCases() read their data from m_block, which is why setBlock()
 * stores the new block before calling either. Errors are rebuilt when their list changes, while
 * cases are appended as long as the ones on screen still match.
 */
#include "Features/Settings/BenchResultView.h"

#include "Features/Settings/AdminFormComponents.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle {

using AdminPresentation::Tone;
using DS::LabelTrait;

namespace {

// A block keeps 10 px above and below and 3 px between its lines: tighter than the settings rows,
// between steps of the spacing scale, so that a long run's answers stay dense.
constexpr int blockPadding = 10;
constexpr int lineSpacing = 3;

// Empties a layout but keeps the layout itself for reuse. takeAt(0) detaches the first item until
// it returns null. A nested layout is emptied before it is deleted, because deleting a layout does
// not delete the widgets it manages.
void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout()) {
            clear(inner);
        }
        delete item;
    }
}

// One answered reference message: id, subject on one line, then nature, level and note at the end.
QWidget* caseLine(const AdminPresentation::CaseLine& line)
{
    // The row has no parent here; it gets one when appendCases() adds it to m_cases.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("benchCase"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DS::Space::s);
    const QFont font = AdminForm::smallest();
    auto* id = DS::label(line.id, AdminForm::token(Tone::secondary), font, LabelTrait::selectable);
    // Two digits in a fixed width, so that the subjects start on one column.
    id->setFixedWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("00")) + 2);
    layout->addWidget(id);
    auto* subject = DS::label(line.subject, AdminForm::token(Tone::primary), font, LabelTrait::cut);
    subject->setToolTip(line.subject); // the whole subject, however short the line
    // The stretch of 1 gives the subject all the spare width, which pushes nature, level and note
    // to the right end.
    layout->addWidget(subject, 1);
    layout->addWidget(
        DS::label(line.nature, AdminForm::token(line.natureTone), font, LabelTrait::selectable));
    layout->addWidget(DS::label(line.level, AdminForm::token(line.levelTone), font, LabelTrait::selectable));
    // An empty note adds no label, so the level ends the row without extra spacing after it.
    if (!line.note.isEmpty()) {
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        layout->addWidget(DS::label(line.note, AdminForm::token(Tone::error), bold, LabelTrait::selectable));
    }
    return row;
}

} // namespace

BenchResultView::BenchResultView(const AdminPresentation::ResultBlock& block, QWidget* parent)
    : QWidget(parent), m_block(block)
{
    setObjectName(QStringLiteral("benchResult"));
    setAccessibleName(block.label);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, blockPadding, 0, blockPadding);
    layout->setSpacing(lineSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(DS::Space::m);
    QFont bold = DS::Font::body();
    bold.setWeight(QFont::Bold);
    m_title = DS::label(QString(), AdminForm::token(Tone::primary), bold, LabelTrait::selectable);
    m_title->setObjectName(QStringLiteral("benchLabel"));
    header->addWidget(m_title);
    header->addStretch(1);
    m_verdict =
        DS::label(QString(), AdminForm::token(Tone::primary), DS::Font::body(), LabelTrait::selectable);
    m_verdict->setObjectName(QStringLiteral("benchVerdict"));
    header->addWidget(m_verdict);
    layout->addLayout(header);

    // Each call appends below the previous one, so the order of the four calls is the order on
    // screen. The tone is fixed here; only the verdict's is set again later.
    auto addLine = [layout](Tone tone) {
        auto* l = DS::label(QString(), AdminForm::token(tone), AdminForm::caption(),
                            LabelTrait::wraps | LabelTrait::selectable);
        layout->addWidget(l);
        return l;
    };
    m_counters = addLine(Tone::primary);
    m_costs = addLine(Tone::secondary);
    m_cacheCheck = addLine(Tone::secondary);
    m_missed = addLine(Tone::warning);
    m_errors = new QVBoxLayout;
    m_errors->setSpacing(lineSpacing);
    layout->addLayout(m_errors);
    m_cases = new QVBoxLayout;
    m_cases->setSpacing(lineSpacing);
    layout->addLayout(m_cases);
    // m_block was already set in the initializer list, so both calls can read it. Starting at 0
    // adds every case the block has.
    showHead();
    appendCases(0);
}

void BenchResultView::setBlock(const AdminPresentation::ResultBlock& block)
{
    // An equal block touches no label, so a text selection stays as it is.
    if (block == m_block)
        return;
    // Stores the new block and keeps the previous one, which is needed below to tell which lines
    // are already on screen.
    const AdminPresentation::ResultBlock old = std::exchange(m_block, block);
    showHead();
    // Within a run the answered messages only grow: keep the lines already shown.
    const bool extends = block.cases.size() >= old.cases.size() &&
                         std::equal(old.cases.cbegin(), old.cases.cend(), block.cases.cbegin());
    // With 3 cases shown and 5 received, the same first 3 lead to appendCases(3), which adds
    // indices 3 and 4. A shorter list, or a change among the first 3, rebuilds every line. The
    // size test comes first because std::equal would otherwise read past the end of a shorter new
    // list.
    if (!extends) {
        clear(m_cases);
        appendCases(0);
    } else {
        appendCases(old.cases.size());
    }
}

void BenchResultView::showHead()
{
    // A missing value empties and hides the label, so its line takes no room; a value that is
    // present but empty stays visible. The text is set only when it differs, which leaves
    // unchanged labels alone.
    auto setText = [](DS::TokenLabel* label, const std::optional<QString>& text) {
        if (label->text() != text.value_or(QString()))
            label->setText(text.value_or(QString()));
        label->setVisible(text.has_value());
    };
    setText(m_title, m_block.label);
    setText(m_verdict, m_block.verdict);
    m_verdict->setToken(AdminForm::token(m_block.verdictTone));
    setText(m_counters, m_block.counters);
    setText(m_costs, m_block.costs);
    setText(m_cacheCheck, m_block.cacheCheck);
    setText(m_missed, m_block.missedUrgent);

    // The errors on screen are read back from their labels instead of being kept in a second list.
    // Any difference in text, order or number rebuilds them all.
    QStringList shownErrors;
    for (int i = 0; i < m_errors->count(); ++i) {
        if (auto* l = qobject_cast<QLabel*>(m_errors->itemAt(i)->widget()))
            shownErrors.append(l->text());
    }
    if (shownErrors != m_block.errors) {
        clear(m_errors);
        for (const QString& error : m_block.errors) {
            auto* l = DS::label(error, AdminForm::token(Tone::error), AdminForm::smallest(),
                                LabelTrait::wraps | LabelTrait::selectable);
            m_errors->addWidget(l);
            l->show(); // at once: the page may be on screen already
        }
    }
}

// Adds the cases from index `from` to the end; the caller must have made sure that the first
// `from` lines on screen match m_block. When `from` equals the size, nothing is added.
void BenchResultView::appendCases(qsizetype from)
{
    for (qsizetype i = from; i < m_block.cases.size(); ++i) {
        QWidget* line = caseLine(m_block.cases.at(i));
        m_cases->addWidget(line);
        line->show(); // at once: the page may be on screen already
    }
}

} // namespace Corvelle
