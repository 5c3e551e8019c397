/*
 * Builds the AI step's widgets once and afterwards rewrites the parts that depend on the model.
 * Clicks and typing go to the model's setters; its signals come back to providerChanged(),
 * phaseChanged() and the key field's lambda, which read the model again because the signals carry
 * no values. The status row is the exception to the fixed layout: it is deleted and rebuilt at
 * each phase change and inserted by index, so the order in which the constructor fills the column
 * matters.
 */
#include "Features/Onboarding/AIStep.h"

#include "Core/AI/VendorConstants.h"
#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TextField.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;
using Kind = AIStepModel::Phase::Kind;

namespace {

// The cost note's title sits closer to its text than any step of the spacing scale allows.
constexpr int costNoteLeading = 3;

// One numbered instruction: the number's badge, then the text and, below it, the link when there is one.
// The badge sits in the column's left margin rather than beside it in a row, so that the wrapping
// text is measured at the width it really gets.
QWidget* numberedRow(int number, DS::TokenLabel* text, DS::LinkButton* link)
{
    // Created without a parent; the layout it is added to hands it to the widget that owns that
    // layout.
    auto* row = new QWidget;
    auto* stack = new QVBoxLayout(row);
    // A temporary badge is built just to read its size hint, so the reserved margin is the badge's
    // width plus the gap and follows any change in the badge's look.
    stack->setContentsMargins(NumberBadge(0).sizeHint().width() + DS::Space::m, 0, 0, 0);
    stack->setSpacing(DS::Space::xxs);
    stack->addWidget(text);
    if (link)
        stack->addWidget(link, 0, Qt::AlignLeft);
    // The badge is a child of the row but is not in its layout, so it has to be placed by hand.
    // Position (0, 0) falls inside the left margin, which the layout leaves free.
    auto* badge = new NumberBadge(number, row);
    badge->move(0, 0);
    return row;
}

} // namespace

// `model` must not be null, as it is connected to and read right away. `preferences` may be null:
// the cost note then uses a fixed limit. The texts that depend on the provider or the phase are
// left empty here and filled by the two calls at the end.
AIStep::AIStep(AIStepModel* model, PreferencesStore* preferences, UrlOpener open, QWidget* parent)
    : QWidget(parent), m_model(model), m_preferences(preferences)
{
    setObjectName(QStringLiteral("aiStep"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(DS::Space::l);
    m_column->addWidget(
        DS::label(tr("Brivane utilise votre propre clé Anthropic (Claude) ou OpenAI. Comptez 5 "
                     "minutes. La clé reste dans le Trousseau de ce Mac."),
                  Token::textSecondary, DS::Font::body(), DS::LabelTrait::wraps));

    // The provider choice, two segments of one control.
    auto* segments = new QWidget;
    segments->setObjectName(QStringLiteral("providerPicker"));
    segments->setAccessibleName(tr("Fournisseur"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    m_anthropic = new DS::DSButton(tr("Anthropic (recommandé)"));
    m_anthropic->setObjectName(QStringLiteral("anthropicSegment"));
    m_openAI = new DS::DSButton(tr("OpenAI"));
    m_openAI->setObjectName(QStringLiteral("openAISegment"));
    segmentRow->addWidget(m_anthropic);
    segmentRow->addWidget(m_openAI);
    m_column->addWidget(segments, 0, Qt::AlignLeft);
    // The lambda uses this step although the context object is the model. That holds because the
    // sender is a child of the step: the connection goes when the button is destroyed with it.
    // Clicking the segment already selected changes nothing, since setProvider() ignores an equal
    // value.
    connect(m_anthropic, &QAbstractButton::clicked, m_model,
            [this] { m_model->setProvider(AIProviderKind::anthropic); });
    connect(m_openAI, &QAbstractButton::clicked, m_model,
            [this] { m_model->setProvider(AIProviderKind::openAI); });

    // The numbered instructions.
    auto* steps = new QWidget;
    auto* stepColumn = new QVBoxLayout(steps);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(DS::Space::s);
    m_consoleText = DS::label(QString(), Token::text, DS::Font::secondary(), DS::LabelTrait::wraps);
    m_consoleLink = new DS::LinkButton(tr("Ouvrir la console"));
    m_consoleLink->setObjectName(QStringLiteral("consoleLink"));
    // The opener is passed on without a move because the billing link below takes the same one.
    m_consoleLink->setOpener(open);
    m_billingLink = new DS::LinkButton(tr("Facturation et plafond"));
    m_billingLink->setObjectName(QStringLiteral("billingLink"));
    m_billingLink->setOpener(open);
    stepColumn->addWidget(numberedRow(1, m_consoleText, m_consoleLink));
    stepColumn->addWidget(numberedRow(2,
                                      DS::label(AIStepModel::creditInstruction(), Token::text,
                                                DS::Font::secondary(), DS::LabelTrait::wraps),
                                      m_billingLink));
    stepColumn->addWidget(numberedRow(
        3,
        DS::label(AIStepModel::keyInstruction(), Token::text, DS::Font::secondary(), DS::LabelTrait::wraps),
        nullptr));
    m_column->addWidget(steps);

    // The key row.
    auto* keyRow = new QHBoxLayout;
    keyRow->setSpacing(DS::Space::m);
    m_key = new DS::TextField;
    m_key->setObjectName(QStringLiteral("keyField"));
    m_key->setEchoMode(QLineEdit::Password);
    m_key->setPlaceholderText(tr("Collez votre clé"));
    m_test = new DS::DSButton(tr("Enregistrer et tester"), DS::DSButtonStyle{DS::DSButtonKind::secondary});
    m_test->setObjectName(QStringLiteral("saveAndTestButton"));
    keyRow->addWidget(m_key, 1);
    keyRow->addWidget(m_test);
    m_column->addLayout(keyRow);
    // Typing and the model feed each other: textChanged calls setKey(), which emits keyChanged,
    // which runs the lambda below. The circle ends there because the field already holds the
    // model's text. The other way round, when a successful run empties the model's key, the lambda
    // clears the field, and the resulting setKey() finds an equal key and returns.
    connect(m_key, &QLineEdit::textChanged, m_model, &AIStepModel::setKey);
    connect(m_model, &AIStepModel::keyChanged, this, [this] {
        // Besides ending the circle, the comparison keeps the cursor in place while the user edits
        // in the middle of the key, as setText() would move it to the end.
        if (m_key->text() != m_model->key())
            m_key->setText(m_model->key());
        // The button depends on both the key and the phase, so it is evaluated again here and in
        // phaseChanged().
        m_test->setEnabled(m_model->canSaveAndTest());
    });
    connect(m_test, &QAbstractButton::clicked, m_model, &AIStepModel::saveAndTest);

    // The cost note.
    auto* cost = new QWidget;
    cost->setObjectName(QStringLiteral("costNote"));
    auto* costColumn = new QVBoxLayout(cost);
    costColumn->setContentsMargins(0, 0, 0, 0);
    costColumn->setSpacing(costNoteLeading);
    costColumn->addWidget(symbolLabel(QStringLiteral("creditcard"), tr("Combien ça coûte ?"),
                                      Token::textSecondary, DS::Font::dmSans(12, QFont::Medium)));
    m_costText = DS::label(QString(), Token::textSecondary, DS::Font::meta(), DS::LabelTrait::wraps);
    m_costText->setObjectName(QStringLiteral("costText"));
    costColumn->addWidget(m_costText);
    m_column->addWidget(cost);
    if (preferences)
        connect(preferences, &PreferencesStore::analysisDailyLimitChanged, this, &AIStep::refreshCostNote);

    // Any height the sheet gives beyond the content's goes above the footer, never into a text.
    m_column->addStretch(1);
    auto* footer = new StepFooter;
    // Its text and style come from phaseChanged().
    m_continue = new DS::DSButton(QString());
    m_continue->setObjectName(QStringLiteral("continueButton"));
    footer->addPrimary(m_continue);
    m_column->addWidget(footer);
    connect(m_continue, &QAbstractButton::clicked, this, &AIStep::next);

    connect(m_model, &AIStepModel::providerChanged, this, &AIStep::providerChanged);
    connect(m_model, &AIStepModel::phaseChanged, this, &AIStep::phaseChanged);
    // The signals report later changes only, so the present state is drawn by calling both slots
    // directly. The model is handed in and may already be testing, ready or failed. These calls
    // must stay last: they use the widgets and the column positions set up above.
    providerChanged();
    phaseChanged();
}

// Redraws what depends on the provider. The selected segment is the one in the primary style, and
// since a style says nothing to a screen reader, the same fact is given as an accessible
// description, emptied on the other segment.
void AIStep::providerChanged()
{
    const AIProviderKind provider = m_model->provider();
    const bool anthropic = provider == AIProviderKind::anthropic;
    m_anthropic->setButtonStyle({anthropic ? DS::DSButtonKind::primary : DS::DSButtonKind::secondary, false,
                                 false, DS::DSSegment::leading});
    m_openAI->setButtonStyle({anthropic ? DS::DSButtonKind::secondary : DS::DSButtonKind::primary, false,
                              false, DS::DSSegment::trailing});
    m_anthropic->setAccessibleDescription(anthropic ? tr("sélectionné") : QString());
    m_openAI->setAccessibleDescription(anthropic ? QString() : tr("sélectionné"));
    m_consoleText->setText(AIStepModel::consoleInstruction(provider));
    m_consoleLink->setUrl(AIConsole::keys(provider));
    m_billingLink->setUrl(AIConsole::billing(provider));
    m_key->setAccessibleName(AIStepModel::keyFieldTitle(provider));
    // The note names the provider as well as the limit, so it is rewritten here too.
    refreshCostNote();
}

void AIStep::refreshCostNote()
{
    // m_preferences is a QPointer, so it reads as null both when no store was given and once the
    // store has been destroyed. The note then says 300.
    const int limit = m_preferences ? m_preferences->analysisDailyLimit() : 300;
    m_costText->setText(AIStepModel::costNote(m_model->provider(), limit));
}

// Replaces the status row and brings the two buttons in line with the phase. Also called once from
// the constructor, when there is no row yet.
void AIStep::phaseChanged()
{
    const AIStepModel::Phase& phase = m_model->phase();
    // Deleting a widget also takes it out of its layout, so the column is back to its constructor
    // order before the insertion below. On the first call the pointer is null, which delete
    // accepts.
    delete m_status;
    m_status = nullptr;
    switch (phase.kind) {
    // Idle shows no row, and m_status stays null.
    case Kind::idle:
        break;
    case Kind::testing: {
        m_status = new DS::BusyRow(tr("Test de la clé…"), Token::text, DS::Font::secondary(), nullptr,
                                   DS::BusyRow::defaultIndicatorSize, DS::Space::s);
        break;
    }
    case Kind::ready:
        m_status = symbolLabel(QStringLiteral("checkmark.circle.fill"), phase.message, Token::ready,
                               DS::Font::secondary());
        break;
    case Kind::failed:
        m_status = DS::dsWarning(phase.message, QStringLiteral("exclamationmark.triangle.fill"),
                                 DS::Font::secondary());
        break;
    }
    if (m_status) {
        // Positions count from 0: explanation 0, picker 1, instructions 2, key row 3. Inserting at
        // 4 pushes the cost note to 5. A new item added to the column before the cost note changes
        // this number.
        m_status->setObjectName(QStringLiteral("testStatus"));
        // Below the key row: explanation, picker, instructions, key row.
        m_column->insertWidget(4, m_status);
        // The step is usually on screen when the phase changes, and a child created then starts
        // hidden.
        m_status->show();
    }
    // Off while testing. After a failure the key is still in the field, so the button comes back
    // for another try; after a success the model has emptied the key first, so it stays off until
    // something is typed.
    m_test->setEnabled(m_model->canSaveAndTest());
    const bool ready = m_model->continuesWithKey();
    m_continue->setText(ready ? tr("Continuer") : tr("Continuer sans clé"));
    m_continue->setButtonStyle({ready ? DS::DSButtonKind::primary : DS::DSButtonKind::secondary});
    // The two texts differ in length, so the layout is told to ask for the button's size again.
    m_continue->updateGeometry();
}

} // namespace Corvelle
