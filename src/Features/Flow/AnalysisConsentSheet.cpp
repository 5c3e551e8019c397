/*
 * Builds the dialog that asks for consent before a batch analysis and ties its life to the request
 * held by the `AnalysisModel`. `attach()` gives a sheet binding the callbacks that open and close
 * the dialog, and has it re-evaluated on `requestChanged`. The dialog works on its own copy of the
 * request: consenting hands that copy to `AnalysisModel::start()`, declining clears the model's
 * request through `decline()`. `m_started` separates the two endings, since a closing sheet must
 * not drop a request that is no longer its own.
 */
#include "Features/Flow/AnalysisConsentSheet.h"

#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Shared/Box.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;

// The summary box's padding above and below its rows, between the xs and l steps.
constexpr int summaryVerticalPadding = 10;

// A note: its symbol on the first line, then the wrapping text.
QWidget* note(const QString& symbol, const QString& text, const char* name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DS::Space::s);
    // Top alignment keeps the symbol beside the first line when the text wraps; the text's stretch
    // of 1 gives it the remaining width.
    layout->addWidget(new DS::SymbolView(symbol, Token::textSecondary, 13, row), 0, Qt::AlignTop);
    layout->addWidget(DS::label(text, Token::textSecondary, DS::Font::meta(), DS::LabelTrait::wraps, row), 1);
    return row;
}

} // namespace

AnalysisConsentSheet::AnalysisConsentSheet(AnalysisModel* analysis, AnalysisModel::Request request,
                                           std::function<FlowContext()> context, QWidget* parent)
    : QDialog(parent), m_analysis(analysis), m_request(std::move(request)), m_context(std::move(context))
{
    setObjectName(QStringLiteral("analysisConsentSheet"));
    // Read from `m_request`, since the `request` parameter has already been moved from. The count
    // feeds the title, the "Messages" row and the primary button, so the three agree.
    const int n = int(m_request.ids.size());
    const AIProviderKind provider = m_request.config.provider;
    setWindowTitle(FlowPresentation::consentTitle(n));
    setFixedWidth(480);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(DS::Space::sheet);
    column->setSpacing(DS::Space::l);
    auto* title = DS::label(FlowPresentation::consentTitle(n), Token::text, DS::Font::title(),
                            DS::LabelTrait::wraps, this);
    title->setObjectName(QStringLiteral("consentTitle"));
    column->addWidget(title);
    column->addWidget(
        DS::label(tr("Pour chaque message, l'IA propose une catégorie, une priorité et l'action "
                     "attendue."),
                  Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::wraps, this));

    auto* box = new DS::Box(Token::raised, std::nullopt, this);
    box->setObjectName(QStringLiteral("consentSummary"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(DS::Space::l, summaryVerticalPadding, DS::Space::l, summaryVerticalPadding);
    grid->setHorizontalSpacing(DS::Space::m);
    grid->setVerticalSpacing(DS::Space::s);
    // Same 84 as the fixed width of the row titles below; change both together, or the values no
    // longer start right after their titles.
    grid->setColumnMinimumWidth(0, 84);
    grid->setColumnStretch(1, 1);
    const QList<QPair<QString, QString>> rows{
        {tr("Messages"), FlowPresentation::consentMessages(n)},
        {tr("Fournisseur"), AIProviderKinds::displayName(provider)},
        {tr("Données"), AnalysisModel::dataSentLabel()},
    };
    // Object names matched to `rows` by index: a row added there needs a name here, otherwise the
    // loop reads past the end of the array.
    const char* names[] = {"consentMessages", "consentProvider", "consentData"};
    for (int row = 0; row < rows.size(); ++row) {
        auto* title = DS::label(rows.at(row).first, Token::textTertiary, DS::Font::secondary(), {}, box);
        title->setFixedWidth(84);
        grid->addWidget(title, row, 0, Qt::AlignTop | Qt::AlignLeft);
        auto* value =
            DS::label(rows.at(row).second, Token::text, DS::Font::secondary(), DS::LabelTrait::wraps, box);
        value->setObjectName(QString::fromLatin1(names[row]));
        grid->addWidget(value, row, 1, Qt::AlignTop);
    }
    column->addWidget(box);

    auto* notes = new QVBoxLayout;
    notes->setSpacing(DS::Space::s);
    notes->addWidget(note(QStringLiteral("checkmark.shield"),
                          tr("Aucun e-mail n'est modifié, déplacé ou envoyé. Aucune réponse n'est rédigée."),
                          "noteNothingChanged", this));
    notes->addWidget(note(QStringLiteral("lock.shield"), FlowPresentation::consentProviderNote(provider),
                          "noteProvider", this));
    // Present only when the daily limit cut the batch, for example 20 messages taken out of 50
    // pending.
    if (m_request.limitNote)
        notes->addWidget(note(QStringLiteral("gauge.with.dots.needle.33percent"), *m_request.limitNote,
                              "noteLimit", this));
    column->addLayout(notes);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new DS::DSButton(tr("Annuler"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, this);
    m_cancel->setObjectName(QStringLiteral("consentCancel"));
    m_start = new DS::DSButton(FlowPresentation::consentButton(n),
                               DS::DSButtonStyle{DS::DSButtonKind::primary}, this);
    m_start->setObjectName(QStringLiteral("consentStart"));
    m_start->setSymbol(QStringLiteral("sparkles"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_start);
    column->addSpacing(DS::Space::xs);
    column->addLayout(buttons);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        // Set before `start()`, which clears the model's request and so emits `requestChanged`
        // while this handler is still running. A rejection from then on finds `decline()` inert.
        m_started = true;
        // The model may have been destroyed while the sheet was open, and calling an empty
        // `std::function` would throw. The context is fetched at the click, not when the sheet
        // opened.
        if (m_analysis && m_context)
            m_analysis->start(m_context(), m_request);
        accept();
    });
    // Escape, "Annuler" and the window manager all come here.
    connect(this, &QDialog::rejected, this, &AnalysisConsentSheet::decline);
}

// Runs on every `rejected` signal, including the one caused by the binding's `dismiss`; `accept()`
// does not emit it.
void AnalysisConsentSheet::decline()
{
    if (m_started || !m_analysis)
        return;
    const std::optional<AnalysisModel::Request>& current = m_analysis->request();
    // Ids are fresh for each request built: if the sheet shows request A and a later `prepare()`
    // has put B in the model, declining A leaves B in place.
    if (current && current->id == m_request.id)
        m_analysis->setRequest(std::nullopt);
}

void AnalysisConsentSheet::attach(AnalysisModel* analysis, std::function<FlowContext()> context,
                                  QWidget* host)
{
    if (!analysis || !host)
        return;
    // The callbacks hold a guarded pointer: once the model is destroyed, `wanted` and
    // `stillWanted` return false instead of reading freed memory.
    QPointer<AnalysisModel> model(analysis);
    DS::SheetBinding::Setup setup;
    setup.wanted = [model] { return model && model->request().has_value(); };
    // A sheet is over once its request went (started, dropped) or was replaced by another.
    setup.stillWanted = [model](QDialog* open) {
        // The downcast relies on `build` below, which creates no other type of dialog.
        auto* consent = static_cast<AnalysisConsentSheet*>(open);
        return model && model->request() && consent->request().id == model->request()->id;
    };
    setup.dismiss = [](QDialog* open) {
        auto* consent = static_cast<AnalysisConsentSheet*>(open);
        // Here the flag means "leave the model alone", not that a run began: `reject()` leads to
        // `decline()`, which returns at once.
        consent->m_started = true; // nothing of the model's to drop any more
        consent->reject();
    };
    setup.build = [model, context](QWidget* window) -> QDialog* {
        // The request is dereferenced without a test, so this must run only while `wanted` holds.
        // The constructor takes it by value, and the sheet keeps its copy after the model clears
        // its own.
        return new AnalysisConsentSheet(model, *model->request(), context, window);
    };
    auto* binding = new DS::SheetBinding(host, std::move(setup));
    binding->watch(analysis, &AnalysisModel::requestChanged);
    // A request already held before `attach()` emits no further signal, so the first evaluation is
    // asked for directly.
    binding->sync();
}

} // namespace Corvelle
