/*
 * Shows one work item's analysis as a two-page stack: a notice with a priority picker while the
 * item is not analysed, otherwise a grid of labelled rows. The constructor builds both pages once
 * and records the grid's rows in m_rows without placing them. showItem() then fills the texts,
 * marks the rows the item has and lets placeRows() put them in the grid. A row's action goes in a
 * third column when the panel is wide enough, else under its value; m_stacked remembers which form
 * is in place, so a resize moves widgets only when the form changes.
 */
#include "Features/Flow/AnalysisPanel.h"

#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Shared/ActionText.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/MenuRefill.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtMath>

namespace Corvelle {

namespace {

using DS::Palette::Token;

// Shared by the titles' fixed width, the grid's first column and the width sums in
// sideBySideWidth() and minimumSizeHint(), which must all agree for the panel to switch forms at
// the right width.
constexpr int labelColumn = 84;

// The panel's texts wrap in their cells and may be selected to be copied.
constexpr DS::LabelTraits selectableText{DS::LabelTrait::wraps, DS::LabelTrait::selectable};

QFont italicSecondary()
{
    QFont font = DS::Font::secondary();
    font.setItalic(true);
    return font;
}

// Stands in for a missing action, so that placeRows() can handle each row's action as a real
// widget without testing for null.
QWidget* emptyCell(QWidget* parent)
{
    auto* cell = new QWidget(parent);
    cell->setFixedSize(1, 1);
    return cell;
}

} // namespace

// Two runs of plain text (the first in the text colour, the second in `tone`) wrapped as one paragraph
// at word boundaries; its height follows its width.
class DossierRuns : public QWidget
{
public:
    explicit DossierRuns(QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // The two runs are joined with nothing between them, so any space or separator has to come
    // inside the strings. The size hints depend on the text, hence updateGeometry(); update() is
    // needed as well because the tone can change while the size does not.
    void setRuns(const QString& names, const QString& status, Token tone)
    {
        m_names = names;
        m_status = status;
        m_tone = tone;
        setProperty("statusText", status);
        setAccessibleName(names + status);
        updateGeometry();
        update();
    }
    // Makes the parent layout ask heightForWidth(), so the row grows taller when a narrower column
    // wraps the text onto more lines.
    bool hasHeightForWidth() const override { return true; }
    // Measures with a throwaway layout through the same layOut() that paintEvent() uses, so the
    // height reserved and the lines painted agree. Rounding up keeps the last line from losing a
    // fraction of a pixel.
    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        return qCeil(layOut(layout, width).height());
    }
    // The whole text on a single line; the extra pixel leaves room so that rounding does not wrap
    // the last word.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(DS::Font::body());
        return QSize(qCeil(metrics.horizontalAdvance(m_names + m_status)) + 1, qCeil(metrics.height()));
    }
    QSize minimumSizeHint() const override
    {
        // The longest word, whatever the width offered.
        QTextLayout layout;
        // WordWrap does not break inside a word, so at a width of 1 each word gets its own line
        // and the widest line is the longest word. The height returned is that of one line only;
        // the wrapped height comes from heightForWidth().
        const QSizeF size = layOut(layout, 1);
        return QSize(qCeil(size.width()) + 1, qCeil(QFontMetricsF(DS::Font::body()).height()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QTextLayout layout;
        QTextCharFormat names;
        names.setForeground(DS::Palette::text());
        QTextCharFormat status;
        status.setForeground(DS::Palette::color(m_tone));
        // Formats go in before the lines are laid out: setting them afterwards drops the lines.
        layout.setFormats(
            {{0, int(m_names.size()), names}, {int(m_names.size()), int(m_status.size()), status}});
        layOut(layout, width());
        QPainter p(this);
        layout.draw(&p, QPointF(0, 0));
    }

private:
    // Lays the text out at `width`; the size the lines take (the widest line's natural width).
    QSizeF layOut(QTextLayout& layout, int width) const
    {
        layout.setText(m_names + m_status);
        layout.setFont(DS::Font::body());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        qreal y = 0;
        qreal widest = 0;
        layout.beginLayout();
        // createLine() returns an invalid line once the text is used up. Each line has to be given
        // its width before its height and natural width mean anything, and its position because
        // lines do not stack by themselves: three lines of 17 px go to y = 0, 17 and 34, for a
        // height of 51.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Keeps the line width positive when the widget has no width yet.
            line.setLineWidth(std::max(1, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return QSizeF(widest, y);
    }

    QString m_names;
    QString m_status;
    Token m_tone = Token::textTertiary;
};

// No row is in the grid after construction: the first showItem() places them. fillPriorityMenu is
// called there without a test, so it must hold a callable.
AnalysisPanel::AnalysisPanel(FlowModel* flow, PriorityMenu fillPriorityMenu, QWidget* parent)
    : DS::PageStack(parent), m_flow(flow), m_fillPriorityMenu(std::move(fillPriorityMenu))
{
    setObjectName(QStringLiteral("analysisPanel"));
    addPage(buildPending());
    addPage(buildGrid());
}

// Form of a message not analysed yet: the notice, a hint and the priority picker.
QWidget* AnalysisPanel::buildPending()
{
    m_pending = new QWidget(this);
    QWidget* form = m_pending;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, DS::Space::xl, 0, DS::Space::xl);
    column->setSpacing(DS::Space::m);
    column->addWidget(new DS::DSSectionHeader(tr("Analyse"), nullptr, form));
    auto* notice = DS::dsWarning(tr("Message lu dans Mail, pas encore analysé : priorité, action et dossier "
                                    "inconnus. Ne pas en déduire qu'il est peu urgent."),
                                 QStringLiteral("questionmark.circle"), DS::Font::body(), form);
    notice->setObjectName(QStringLiteral("pendingNotice"));
    column->addWidget(notice);
    column->addWidget(
        DS::label(tr("Lancez « Analyser… » au-dessus de la liste pour obtenir la priorité et l’action. "
                     "Vous pouvez déjà corriger la priorité, classer et mettre en attente."),
                  Token::textTertiary, DS::Font::secondary(), selectableText, form));
    auto* row = new QHBoxLayout;
    // Its menu stays empty here; showItem() fills it for each item that is not analysed.
    m_setPriority =
        new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Définir la priorité")),
                             std::nullopt, DS::DSButtonKind::secondary, true, false, form);
    m_setPriority->setObjectName(QStringLiteral("setPriority"));
    row->addWidget(m_setPriority);
    row->addStretch(1);
    column->addLayout(row);
    return form;
}

// Form of an analysed message: the header, with the badge of a simulated analysis, over the grid.
QWidget* AnalysisPanel::buildGrid()
{
    // Set before the row builders run, because they create their widgets as children of
    // m_analysis.
    m_analysis = new QWidget(this);
    auto* column = new QVBoxLayout(m_analysis);
    column->setContentsMargins(0, DS::Space::xl, 0, DS::Space::xl);
    column->setSpacing(DS::Space::l);
    m_badge = new DS::SimulatedBadge(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Simulée")), m_analysis);
    column->addWidget(new DS::DSSectionHeader(tr("Analyse"), m_badge, m_analysis));

    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(DS::Space::l);
    m_grid->setVerticalSpacing(DS::Space::m);
    m_grid->setColumnMinimumWidth(0, labelColumn);
    m_grid->setColumnStretch(1, 1);
    // These calls must keep the order of RowIndex, since addRow() appends to m_rows and showGrid()
    // looks rows up by index. The deadline takes two rows (1 and 2), so the dossier is row 3 and
    // the last builder adds rows 4 to 7.
    buildPriorityRow();
    buildDeadlineRows();
    buildDossierRow();
    buildOtherRows();
    column->addLayout(m_grid);
    return m_analysis;
}

// Only records the row; placeRows() puts it in the grid. A null action becomes an empty cell with
// hasAction false, which keeps the row from taking a second line when stacked and from counting in
// the action width.
void AnalysisPanel::addRow(const QString& label, QWidget* value, QWidget* action)
{
    auto* title = DS::label(label, Token::textTertiary, DS::Font::body(), {}, m_analysis);
    title->setFixedWidth(labelColumn);
    m_rows.push_back({title, value, action ? action : emptyCell(m_analysis), action != nullptr});
}

// A value made of parts one under the other; the parts an item lacks are hidden.
QWidget* AnalysisPanel::stack(std::initializer_list<QWidget*> parts)
{
    // One box makes the parts a single grid cell, and its layout skips hidden parts, so an item
    // without a quotation or correction leaves no gap.
    auto* box = new QWidget(m_analysis);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(DS::Space::xxs);
    // Wrapping texts take the cell's width; fixed-size marks keep their own.
    for (QWidget* part : parts)
        v->addWidget(part);
    return box;
}

// Priority: the mark, the reason's explanation and quotation, the user's correction; "Modifier".
void AnalysisPanel::buildPriorityRow()
{
    m_mark = new DS::PriorityMark(PriorityLevel::unknown, true, m_analysis);
    m_explanation = DS::label(QString(), Token::text, DS::Font::body(), selectableText, m_analysis);
    m_quote = DS::label(QString(), Token::textSecondary, italicSecondary(), selectableText, m_analysis);
    m_correction = DS::dsWarning(QString(), std::nullopt, DS::Font::meta(), m_analysis);
    m_correction->setObjectName(QStringLiteral("correctionLine"));
    m_modify = new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Modifier")),
                                    std::nullopt, DS::DSButtonKind::ghost, true, false, m_analysis);
    m_modify->setObjectName(QStringLiteral("modifyPriority"));
    addRow(tr("Priorité"), stack({m_mark, m_explanation, m_quote, m_correction}), m_modify);
}

// Deadline: its label and quotation, or a row saying the message gives none.
void AnalysisPanel::buildDeadlineRows()
{
    // Two rows with the same title, of which showGrid() shows exactly one. Switching rows avoids
    // changing the colour and parts of a single value.
    m_deadline = DS::label(QString(), Token::text, DS::Font::body(), selectableText, m_analysis);
    m_deadlineQuote =
        DS::label(QString(), Token::textSecondary, italicSecondary(), selectableText, m_analysis);
    addRow(tr("Échéance"), stack({m_deadline, m_deadlineQuote}), nullptr);
    addRow(tr("Échéance"),
           DS::label(tr("Non indiquée dans le message"), Token::textTertiary, DS::Font::body(),
                     selectableText, m_analysis),
           nullptr);
}

// Dossier: the names then the status, two colours in one wrapping text, so that a narrow reader wraps
// them inside their cell instead of running them under the "Confirmer" column. Its action cell is
// "Confirmer" for one candidate, "Choisir" for several, empty otherwise.
void AnalysisPanel::buildDossierRow()
{
    m_dossier = new DossierRuns(m_analysis);
    m_dossier->setObjectName(QStringLiteral("dossierStatus"));
    m_noDossierAction = emptyCell(m_analysis);
    m_confirmDossier =
        new DS::DSButton(tr("Confirmer"), DS::DSButtonStyle{DS::DSButtonKind::ghost, true}, m_analysis);
    m_confirmDossier->setObjectName(QStringLiteral("confirmDossier"));
    // Connected once for all items: the lambda reads m_item when clicked, so it confirms for the
    // item then shown. The test comes first because first() needs a non-empty list and the model
    // may be gone.
    connect(m_confirmDossier, &QAbstractButton::clicked, this, [this] {
        if (m_flow && !m_item.dossier.candidates.isEmpty())
            m_flow->confirmDossier(m_item.id, m_item.dossier.candidates.first());
    });
    m_chooseDossier = new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Choisir")),
                                           std::nullopt, DS::DSButtonKind::ghost, true, false, m_analysis);
    m_chooseDossier->setObjectName(QStringLiteral("chooseDossier"));
    // Passing a real widget makes addRow() set hasAction to true even though this cell is empty;
    // showDossier() sets the right value before the rows are placed.
    addRow(tr("Dossier"), m_dossier, m_noDossierAction);
}

// Missing information, doubt, failure and the expected action.
void AnalysisPanel::buildOtherRows()
{
    m_missing = DS::label(QString(), Token::text, DS::Font::body(), selectableText, m_analysis);
    addRow(tr("À obtenir"), m_missing, nullptr);
    m_doubt = DS::dsWarning(QString(), QStringLiteral("questionmark.circle"), DS::Font::body(), m_analysis);
    addRow(tr("Doute"), m_doubt, nullptr);
    m_failure = DS::dsWarning(QString(), QStringLiteral("xmark.octagon"), DS::Font::body(), m_analysis);
    addRow(tr("Échec"), m_failure, nullptr);
    // Unlike the three rows above, this one is not switched by showGrid(), so it keeps the default
    // of being shown.
    m_action = DS::label(QString(), Token::text, DS::Font::body(), selectableText, m_analysis);
    m_action->setObjectName(QStringLiteral("actionText"));
    addRow(tr("Action"), m_action, nullptr);
}

void AnalysisPanel::showItem(const WorkItem& item)
{
    // Kept for the "Confirmer" click, which comes after this call has returned.
    m_item = item;
    const bool pending = item.processing.isNotAnalysed();
    setCurrentPage(pending ? m_pending : m_analysis);
    // All three menus are emptied, including the one on the hidden page, so that no entry of the
    // previous item remains. showDossier() only adds entries to its menu, so this has to come
    // before showGrid().
    for (QMenu* menu : {m_setPriority->menu(), m_modify->menu(), m_chooseDossier->menu()})
        DS::emptyMenu(menu);
    // Only the menu of the page shown is filled; the other stays empty until an item needs it.
    m_fillPriorityMenu(pending ? m_setPriority->menu() : m_modify->menu(), item);
    if (!pending)
        showGrid(item);
}

void AnalysisPanel::showGrid(const WorkItem& item)
{
    m_badge->setVisible(!item.isReal);

    m_mark->setLevel(item.priorityLevel());
    m_explanation->setText(item.urgencyReason.explanation);
    m_explanation->setVisible(!item.urgencyReason.explanation.isEmpty());
    m_quote->setText(FlowPresentation::quoted(item.urgencyReason.sourceQuote));
    m_quote->setVisible(!item.urgencyReason.sourceQuote.isEmpty());
    m_correction->setText(item.urgencyCorrectedFrom ? FlowPresentation::correctionLine(item) : QString());
    m_correction->setVisible(item.urgencyCorrectedFrom.has_value());

    // Sets flags only: the widgets appear or disappear when placeRows() reads them at the end.
    m_rows[deadlineRow].shown = item.deadline.has_value();
    m_rows[noDeadlineRow].shown = !item.deadline;
    // Without a deadline the labels keep their former text, unseen because their row is hidden.
    if (item.deadline) {
        m_deadline->setText(item.deadline->label);
        m_deadlineQuote->setText(FlowPresentation::quoted(item.deadline->sourceQuote));
    }

    showDossier(item);

    m_rows[missingRow].shown = item.missingInfo.has_value();
    m_missing->setText(item.missingInfo ? FlowPresentation::capitalisedFirst(*item.missingInfo) : QString());
    m_rows[doubtRow].shown = item.uncertainty.has_value();
    m_doubt->setText(item.uncertainty.value_or(QString()));
    m_rows[failureRow].shown = item.processing.isFailed();
    m_failure->setText(item.processing.isFailed() ? item.processing.reason() : QString());
    m_action->setText(FlowPresentation::actionText(item));

    // The rows shown differ from one item to the next: they are placed again at the current width.
    m_stacked.reset();
    // Comes last because sideBySideWidth() depends on the shown flags, the texts and the dossier's
    // action set above. After the reset, m_stacked equals neither true nor false, so placeRows()
    // cannot return early.
    placeRows(width() < sideBySideWidth());
}

void AnalysisPanel::showDossier(const WorkItem& item)
{
    const FlowPresentation::DossierText text = FlowPresentation::dossierText(item.dossier);
    m_dossier->setRuns(text.names, text.status,
                       text.tone == FlowPresentation::DossierText::Tone::secondary ? Token::textSecondary
                                                                                   : Token::textTertiary);
    const DossierProposal& dossier = item.dossier;
    QWidget* action = m_noDossierAction;
    // One unconfirmed candidate gives the confirm button and two or more give the menu. A
    // confirmed dossier, or no candidate, keeps the empty cell.
    if (!dossier.confirmed && dossier.candidates.size() == 1) {
        action = m_confirmDossier;
        m_confirmDossier->setToolTip(tr("Confirmer « %1 »").arg(dossier.candidates.first()));
    } else if (!dossier.confirmed && dossier.candidates.size() > 1) {
        action = m_chooseDossier;
        // Each entry carries its own copies of the item's id and the name, so it does not depend
        // on m_item, and the guarded pointer makes it do nothing if the model has been destroyed.
        QPointer<FlowModel> guard(m_flow);
        const QString id = item.id;
        for (const QString& name : dossier.candidates) {
            m_chooseDossier->menu()->addAction(DS::actionText(name), this, [guard, id, name] {
                if (guard)
                    guard->confirmDossier(id, name);
            });
        }
    }
    GridRow& row = m_rows[dossierRow];
    // placeRows() removes and hides only the widget held in row.action. A cell that was the action
    // for the previous item would therefore stay in the grid, so the two not chosen are taken out
    // here, before row.action changes.
    for (QWidget* cell : {m_noDossierAction, static_cast<QWidget*>(m_confirmDossier),
                          static_cast<QWidget*>(m_chooseDossier)}) {
        if (cell != action) {
            m_grid->removeWidget(cell);
            cell->setVisible(false);
        }
    }
    row.action = action;
    row.hasAction = action != m_noDossierAction;
}

// Hidden rows do not count, so the threshold differs between items. As an example, with a spacing
// of 16, a longest word of 120 and an action of 90, it is 84 + 16 + 120 + 16 + 90 = 326; without
// any action it drops to 220.
int AnalysisPanel::sideBySideWidth() const
{
    // The label column, the narrowest the values can be without cutting a word (a few words at
    // least), and the widest action.
    constexpr int fewWords = 60;
    int value = fewWords;
    int action = 0;
    for (const GridRow& row : m_rows) {
        if (!row.shown)
            continue;
        value = std::max(value, row.value->minimumSizeHint().width());
        if (row.hasAction)
            action = std::max(action, row.action->sizeHint().width());
    }
    return labelColumn + m_grid->horizontalSpacing() + value +
           (action > 0 ? m_grid->horizontalSpacing() + action : 0);
}

void AnalysisPanel::placeRows(bool stacked)
{
    // An empty m_stacked differs from both values, so the first placement always goes through.
    if (m_stacked == stacked)
        return;
    m_stacked = stacked;
    // Everything leaves the grid before anything goes back, because the line numbers shift with
    // the rows shown and the form. removeWidget() only detaches a widget from the layout; it stays
    // a child of the page.
    for (const GridRow& row : m_rows) {
        m_grid->removeWidget(row.title);
        m_grid->removeWidget(row.value);
        m_grid->removeWidget(row.action);
    }
    int line = 0;
    for (const GridRow& row : m_rows) {
        row.title->setVisible(row.shown);
        row.value->setVisible(row.shown);
        if (!row.shown) {
            // Already out of the grid, the widget would otherwise stay visible at its old
            // position.
            row.action->setVisible(false);
            continue;
        }
        m_grid->addWidget(row.title, line, 0, Qt::AlignTop | Qt::AlignLeft);
        m_grid->addWidget(row.value, line, 1, Qt::AlignTop);
        if (!stacked) {
            row.action->setVisible(true);
            m_grid->addWidget(row.action, line, 2, Qt::AlignTop | Qt::AlignLeft);
        } else if (row.hasAction) {
            // Too narrow for a third column: the action goes under its value, inside the pane.
            row.action->setVisible(true);
            m_grid->addWidget(row.action, ++line, 1, Qt::AlignTop | Qt::AlignLeft);
        } else {
            row.action->setVisible(false);
        }
        ++line;
    }
}

void AnalysisPanel::resizeEvent(QResizeEvent* event)
{
    DS::PageStack::resizeEvent(event);
    // The notice page has no rows to move, and showItem() places the rows afresh when the grid
    // comes back.
    if (currentPage() == m_analysis)
        placeRows(width() < sideBySideWidth());
}

QSize AnalysisPanel::minimumSizeHint() const
{
    // The stacked rows are what the panel needs at the least; it widens to three columns by itself.
    QSize size = DS::PageStack::minimumSizeHint();
    // True only when the rows are placed side by side, not when m_stacked is empty. The layout's
    // own minimum then includes the action column; reporting it would stop the panel from being
    // narrowed to the width where resizeEvent() stacks the actions.
    if (currentPage() == m_analysis && m_stacked == false) {
        int value = 0;
        for (const GridRow& row : m_rows) {
            if (row.shown)
                value = std::max(value, row.value->minimumSizeHint().width());
        }
        // std::min() can only lower the width, so this never asks for more than the layout itself
        // does.
        size.setWidth(std::min(size.width(), labelColumn + m_grid->horizontalSpacing() + value));
    }
    return size;
}

} // namespace Corvelle
