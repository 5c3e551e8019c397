#include "Features/Settings/BenchResultView.h"

#include "Features/Settings/AdminFormComponents.h"
#include "Features/Shared/Fonts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle {

using AdminPresentation::Tone;

namespace {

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
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("benchCase"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const QFont font = AdminForm::smallest();
    auto* id = AdminForm::label(line.id, Tone::secondary, font, true);
    // Two digits in a fixed width, so that the subjects start on one column.
    id->setFixedWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("00")) + 2);
    layout->addWidget(id);
    auto* subject = new AdminForm::ElidedLabel(line.subject, AdminForm::token(Tone::primary), font);
    layout->addWidget(subject, 1);
    layout->addWidget(AdminForm::label(line.nature, line.natureTone, font, true));
    layout->addWidget(AdminForm::label(line.level, line.levelTone, font, true));
    if (!line.note.isEmpty()) {
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        layout->addWidget(AdminForm::label(line.note, Tone::error, bold, true));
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
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(3);
    m_head = new QVBoxLayout;
    m_head->setSpacing(3);
    m_cases = new QVBoxLayout;
    m_cases->setSpacing(3);
    layout->addLayout(m_head);
    layout->addLayout(m_cases);
    rebuildHead();
    appendCases(0);
}

void BenchResultView::setBlock(const AdminPresentation::ResultBlock& block)
{
    if (block == m_block)
        return;
    const AdminPresentation::ResultBlock old = std::exchange(m_block, block);
    AdminPresentation::ResultBlock oldHead = old;
    AdminPresentation::ResultBlock newHead = block;
    oldHead.cases.clear();
    newHead.cases.clear();
    if (oldHead != newHead)
        rebuildHead();
    // Within a run the answered messages only grow: keep the lines already shown.
    const bool extends = block.cases.size() >= old.cases.size() &&
                         std::equal(old.cases.cbegin(), old.cases.cend(), block.cases.cbegin());
    if (!extends) {
        clear(m_cases);
        appendCases(0);
    } else {
        appendCases(old.cases.size());
    }
}

void BenchResultView::rebuildHead()
{
    clear(m_head);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    QFont bold = DS::Font::body();
    bold.setWeight(QFont::Bold);
    auto* title = AdminForm::label(m_block.label, Tone::primary, bold, true);
    title->setObjectName(QStringLiteral("benchLabel"));
    header->addWidget(title);
    header->addStretch(1);
    if (m_block.verdict) {
        auto* verdict = AdminForm::label(*m_block.verdict, m_block.verdictTone, DS::Font::body(), true);
        verdict->setObjectName(QStringLiteral("benchVerdict"));
        header->addWidget(verdict);
    }
    m_head->addLayout(header);

    auto wrapped = [this](const QString& text, Tone tone, const QFont& font) {
        auto* l = AdminForm::label(text, tone, font, true);
        l->setWordWrap(true);
        m_head->addWidget(l);
    };
    wrapped(m_block.counters, Tone::primary, AdminForm::caption());
    wrapped(m_block.costs, Tone::secondary, AdminForm::caption());
    if (m_block.cacheCheck)
        wrapped(*m_block.cacheCheck, Tone::secondary, AdminForm::caption());
    if (m_block.missedUrgent)
        wrapped(*m_block.missedUrgent, Tone::warning, AdminForm::caption());
    for (const QString& error : m_block.errors)
        wrapped(error, Tone::error, AdminForm::smallest());
}

void BenchResultView::appendCases(qsizetype from)
{
    for (qsizetype i = from; i < m_block.cases.size(); ++i)
        m_cases->addWidget(caseLine(m_block.cases.at(i)));
}

QStringList BenchResultView::shownLines() const
{
    QStringList lines;
    // The head's labels are direct children, in the order they were made.
    for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        lines.append(l->text());
    for (QWidget* row : findChildren<QWidget*>(QStringLiteral("benchCase"), Qt::FindDirectChildrenOnly)) {
        QStringList parts;
        for (QLabel* l : row->findChildren<QLabel*>())
            parts.append(l->text());
        lines.append(parts.join(QLatin1Char(' ')));
    }
    return lines;
}

} // namespace Corvelle
