#include "Features/Flow/AnalysisPanel.h"

#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowPresentation.h"
#include "Features/Shared/ActionText.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/MenuButtons.h"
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

constexpr int labelColumn = 84;

// The panel's texts wrap in their cells and may be selected to be copied.
constexpr DS::LabelTraits selectableText{DS::LabelTrait::wraps, DS::LabelTrait::selectable};

QFont italicSecondary()
{
    QFont font = DS::Font::secondary();
    font.setItalic(true);
    return font;
}

QWidget* emptyCell(QWidget* parent)
{
    auto* cell = new QWidget(parent);
    cell->setFixedSize(1, 1);
    return cell;
}

// Two runs of plain text (the first in the text colour, the second in `tone`) wrapped as one paragraph
// at word boundaries; its height follows its width.
class DossierRuns : public QWidget
{
public:
    DossierRuns(const QString& names, const QString& status, Token tone, QWidget* parent)
        : QWidget(parent), m_names(names), m_status(status), m_tone(tone)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setProperty("statusText", status);
        setAccessibleName(names + status);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QTextLayout layout;
        return qCeil(layOut(layout, width).height());
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(DS::Font::body());
        return QSize(qCeil(metrics.horizontalAdvance(m_names + m_status)) + 1, qCeil(metrics.height()));
    }
    QSize minimumSizeHint() const override
    {
        // The longest word, whatever the width offered.
        QTextLayout layout;
        const QSizeF size = layOut(layout, 1);
        return QSize(qCeil(size.width()) + 1, qCeil(QFontMetricsF(DS::Font::body()).height()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QTextLayout layout;
        QTextCharFormat names;
        names.setForeground(DS::Palette::text(this));
        QTextCharFormat status;
        status.setForeground(DS::Palette::color(m_tone, this));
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
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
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
    Token m_tone;
};

} // namespace

AnalysisPanel::AnalysisPanel(FlowModel* flow, const WorkItem& item,
                             std::function<void(QMenu*)> fillPriorityMenu, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_item(item)
{
    setObjectName(QStringLiteral("analysisPanel"));
    if (item.processing.isNotAnalysed())
        buildPending(fillPriorityMenu);
    else
        buildGrid(fillPriorityMenu);
}

void AnalysisPanel::buildPending(const std::function<void(QMenu*)>& fillPriorityMenu)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, DS::Space::xl, 0, DS::Space::xl);
    column->setSpacing(DS::Space::m);
    column->addWidget(new DS::DSSectionHeader(tr("Analyse"), nullptr, this));
    auto* notice = DS::dsWarning(tr("Message lu dans Mail, pas encore analysé : priorité, action et dossier "
                                    "inconnus. Ne pas en déduire qu'il est peu urgent."),
                                 QStringLiteral("questionmark.circle"), DS::Font::body(), this);
    notice->setObjectName(QStringLiteral("pendingNotice"));
    column->addWidget(notice);
    column->addWidget(
        DS::label(tr("Lancez « Analyser… » au-dessus de la liste pour obtenir la priorité et l’action. "
                     "Vous pouvez déjà corriger la priorité, classer et mettre en attente."),
                  Token::textTertiary, DS::Font::secondary(), selectableText, this));
    auto* row = new QHBoxLayout;
    auto* set = new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Définir la priorité")),
                                     std::nullopt, DS::DSButtonKind::secondary, true, false, this);
    set->setObjectName(QStringLiteral("setPriority"));
    fillPriorityMenu(set->menu());
    row->addWidget(set);
    row->addStretch(1);
    column->addLayout(row);
}

void AnalysisPanel::buildGrid(const std::function<void(QMenu*)>& fillPriorityMenu)
{
    const WorkItem& item = m_item;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, DS::Space::xl, 0, DS::Space::xl);
    column->setSpacing(DS::Space::l);
    QWidget* badge = nullptr;
    if (!item.isReal)
        badge = new DS::SimulatedBadge(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Simulée")), this);
    column->addWidget(new DS::DSSectionHeader(tr("Analyse"), badge, this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(DS::Space::l);
    grid->setVerticalSpacing(DS::Space::m);
    grid->setColumnMinimumWidth(0, labelColumn);
    grid->setColumnStretch(1, 1);
    m_grid = grid;
    const auto addRow = [&](const QString& label, QWidget* value, QWidget* action) {
        auto* title = DS::label(label, Token::textTertiary, DS::Font::body(), {}, this);
        title->setFixedWidth(labelColumn);
        m_rows.push_back({title, value, action ? action : emptyCell(this), action != nullptr});
    };
    const auto stack = [this](std::initializer_list<QWidget*> parts) {
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(DS::Space::xxs);
        for (QWidget* part : parts) {
            // Wrapping texts take the cell's width; fixed-size marks keep their own.
            if (part)
                v->addWidget(part);
        }
        return box;
    };

    // Priority
    QWidget* explanation =
        item.urgencyReason.explanation.isEmpty()
            ? nullptr
            : DS::label(item.urgencyReason.explanation, Token::text, DS::Font::body(), selectableText, this);
    QWidget* quote = item.urgencyReason.sourceQuote.isEmpty()
                         ? nullptr
                         : DS::label(FlowPresentation::quoted(item.urgencyReason.sourceQuote),
                                     Token::textSecondary, italicSecondary(), selectableText, this);
    QWidget* correction = nullptr;
    if (item.urgencyCorrectedFrom) {
        auto* line =
            DS::dsWarning(FlowPresentation::correctionLine(item), std::nullopt, DS::Font::meta(), this);
        line->setObjectName(QStringLiteral("correctionLine"));
        correction = line;
    }
    auto* modify = new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Modifier")),
                                        std::nullopt, DS::DSButtonKind::ghost, true, false, this);
    modify->setObjectName(QStringLiteral("modifyPriority"));
    fillPriorityMenu(modify->menu());
    addRow(tr("Priorité"),
           stack({new DS::PriorityMark(item.priorityLevel(), true, this), explanation, quote, correction}),
           modify);

    // Deadline
    if (item.deadline) {
        addRow(tr("Échéance"),
               stack({DS::label(item.deadline->label, Token::text, DS::Font::body(), selectableText, this),
                      DS::label(FlowPresentation::quoted(item.deadline->sourceQuote), Token::textSecondary,
                                italicSecondary(), selectableText, this)}),
               nullptr);
    } else {
        addRow(tr("Échéance"),
               DS::label(tr("Non indiquée dans le message"), Token::textTertiary, DS::Font::body(),
                         selectableText, this),
               nullptr);
    }

    // Dossier: the names then the status, two colours in one wrapping text, so that a narrow reader
    // wraps them inside their cell instead of running them under the "Confirmer" column.
    const FlowPresentation::DossierText dossier = FlowPresentation::dossierText(item.dossier);
    auto* dossierLine =
        new DossierRuns(dossier.names, dossier.status,
                        dossier.tone == FlowPresentation::DossierText::Tone::secondary ? Token::textSecondary
                                                                                       : Token::textTertiary,
                        this);
    dossierLine->setObjectName(QStringLiteral("dossierStatus"));
    addRow(tr("Dossier"), dossierLine, dossierAction(m_flow, item, this));

    if (item.missingInfo)
        addRow(tr("À obtenir"),
               DS::label(FlowPresentation::capitalisedFirst(*item.missingInfo), Token::text, DS::Font::body(),
                         selectableText, this),
               nullptr);
    if (item.uncertainty)
        addRow(
            tr("Doute"),
            DS::dsWarning(*item.uncertainty, QStringLiteral("questionmark.circle"), DS::Font::body(), this),
            nullptr);
    if (item.processing.isFailed())
        addRow(
            tr("Échec"),
            DS::dsWarning(item.processing.reason(), QStringLiteral("xmark.octagon"), DS::Font::body(), this),
            nullptr);
    auto* action =
        DS::label(FlowPresentation::actionText(item), Token::text, DS::Font::body(), selectableText, this);
    action->setObjectName(QStringLiteral("actionText"));
    addRow(tr("Action"), action, nullptr);
    column->addLayout(grid);
    placeRows(false);
}

int AnalysisPanel::sideBySideWidth() const
{
    // The label column, the narrowest the values can be without cutting a word (a few words at
    // least), and the widest action.
    constexpr int fewWords = 60;
    int value = fewWords;
    int action = 0;
    for (const GridRow& row : m_rows) {
        value = std::max(value, row.value->minimumSizeHint().width());
        if (row.hasAction)
            action = std::max(action, row.action->sizeHint().width());
    }
    return labelColumn + m_grid->horizontalSpacing() + value +
           (action > 0 ? m_grid->horizontalSpacing() + action : 0);
}

void AnalysisPanel::placeRows(bool stacked)
{
    if (m_stacked == stacked)
        return;
    m_stacked = stacked;
    for (const GridRow& row : m_rows) {
        m_grid->removeWidget(row.title);
        m_grid->removeWidget(row.value);
        m_grid->removeWidget(row.action);
    }
    int line = 0;
    for (const GridRow& row : m_rows) {
        m_grid->addWidget(row.title, line, 0, Qt::AlignTop | Qt::AlignLeft);
        m_grid->addWidget(row.value, line, 1, Qt::AlignTop);
        if (!stacked) {
            row.action->setVisible(true);
            m_grid->addWidget(row.action, line, 2, Qt::AlignTop | Qt::AlignLeft);
        } else if (row.hasAction) {
            // Too narrow for a third column: the action goes under its value, inside the pane.
            m_grid->addWidget(row.action, ++line, 1, Qt::AlignTop | Qt::AlignLeft);
        } else {
            row.action->setVisible(false);
        }
        ++line;
    }
}

void AnalysisPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_grid)
        placeRows(width() < sideBySideWidth());
}

QSize AnalysisPanel::minimumSizeHint() const
{
    // The stacked rows are what the panel needs at the least; it widens to three columns by itself.
    QSize size = QWidget::minimumSizeHint();
    if (m_grid && !*m_stacked) {
        int value = 0;
        for (const GridRow& row : m_rows)
            value = std::max(value, row.value->minimumSizeHint().width());
        size.setWidth(std::min(size.width(), labelColumn + m_grid->horizontalSpacing() + value));
    }
    return size;
}

QWidget* AnalysisPanel::dossierAction(FlowModel* flow, const WorkItem& item, QWidget* parent)
{
    const DossierProposal& dossier = item.dossier;
    QPointer<FlowModel> guard(flow);
    const QString id = item.id;
    if (dossier.confirmed || dossier.candidates.isEmpty())
        return emptyCell(parent);
    if (dossier.candidates.size() == 1) {
        const QString name = dossier.candidates.first();
        auto* confirm =
            new DS::DSButton(tr("Confirmer"), DS::DSButtonStyle{DS::DSButtonKind::ghost, true}, parent);
        confirm->setObjectName(QStringLiteral("confirmDossier"));
        confirm->setToolTip(tr("Confirmer « %1 »").arg(name));
        QObject::connect(confirm, &QAbstractButton::clicked, parent, [guard, id, name] {
            if (guard)
                guard->confirmDossier(id, name);
        });
        return confirm;
    }
    auto* choose = new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Choisir")),
                                        std::nullopt, DS::DSButtonKind::ghost, true, false, parent);
    choose->setObjectName(QStringLiteral("chooseDossier"));
    for (const QString& name : dossier.candidates) {
        choose->menu()->addAction(DS::actionText(name), parent, [guard, id, name] {
            if (guard)
                guard->confirmDossier(id, name);
        });
    }
    return choose;
}

} // namespace Corvelle
