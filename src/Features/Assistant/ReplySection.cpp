/*
 * Lays out the reply controls once and then keeps them in step with the model. User actions call
 * the model, whose signals lead to one of three refresh methods: tone, draft, or the general
 * state. The draft refresh ends in the general one, so a changed draft also updates buttons and
 * notices. The writing instructions bypass the model and are exchanged directly with the AI
 * settings store. Programmatic updates must not be mistaken for user input, which is why some of
 * them block signals.
 */
#include "Features/Assistant/ReplySection.h"

#include "Core/Persistence/AISettingsStore.h"
#include "Core/Persistence/PreferencesStore.h"
#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantPresentation.h"
#include "Features/Assistant/AssistantViews.h"
#include "Features/Shared/Box.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

// The order matters: the build methods create the widgets that the connect methods dereference,
// and the refreshes then fill them. refreshDraft() calls refresh() itself, so these two calls
// cover the whole section.
ReplySection::ReplySection(AssistantModel* model, AssistantContext context, QWidget* parent)
    : QWidget(parent), m_model(model), m_context(std::move(context))
{
    setObjectName(QStringLiteral("replySection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, DS::Space::xxl, 0, DS::Space::xxl);
    layout->setSpacing(DS::Space::l);
    buildHeader(layout);
    buildNotices(layout);
    buildInstructions(layout);
    layout->addWidget(buildDraftBlock());
    connectControls();
    connectModels();
    refreshTone();
    refreshDraft();
}

// The header row: the title, the tone picker, the busy row and the draft buttons.
void ReplySection::buildHeader(QVBoxLayout* layout)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(DS::Space::m);
    header->addWidget(DS::label(tr("Réponse"), Token::text, DS::Font::listTitle(), {}, this));
    header->addStretch(1);
    // The title stays empty until refreshTone() sets it from the model's current tone.
    m_tone = new DS::DSMenuButton(QString(), std::nullopt, DS::DSButtonKind::ghost, true, false, this);
    m_tone->setObjectName(QStringLiteral("tonePicker"));
    m_tone->menu()->addSection(tr("Ton"));
    // An action group is exclusive by default, so checking one tone unchecks the previous one.
    auto* tones = new QActionGroup(m_tone);
    for (ReplyTone tone : ReplyTones::allCases()) {
        QAction* action = m_tone->menu()->addAction(ReplyTones::displayName(tone));
        action->setCheckable(true);
        // The enum value is stored as an int so that refreshTone() can find the action for the
        // model's tone.
        action->setData(int(tone));
        tones->addAction(action);
        // triggered fires when the user picks an entry but not on setChecked(), so refreshTone()
        // can move the check mark without calling setTone() again. The tone is captured by value
        // because the loop variable is gone by the time of the click.
        connect(action, &QAction::triggered, this, [this, tone] {
            if (m_model)
                m_model->setTone(tone);
        });
    }
    header->addWidget(m_tone);
    // busyRow() also hands back its cancel button through the second argument, so m_cancel may be
    // used only after this call.
    m_busy = AssistantViews::busyRow(tr("Rédaction en cours"), &m_cancel, this);
    m_busy->setObjectName(QStringLiteral("writingBusy"));
    m_cancel->setObjectName(QStringLiteral("cancelWriting"));
    header->addWidget(m_busy);
    auto* draft =
        new DS::DSButton(tr("Rédiger avec l'IA"), DS::DSButtonStyle{DS::DSButtonKind::primary}, this);
    draft->setSymbol(QStringLiteral("sparkles"));
    draft->setObjectName(QStringLiteral("draftReply"));
    m_draftButton = draft;
    // Shares its place in the row with the draft button; refresh() shows at most one of the two.
    m_regenerate = new DS::DSButton(tr("Régénérer"), DS::DSButtonStyle{DS::DSButtonKind::ghost, true}, this);
    m_regenerate->setObjectName(QStringLiteral("regenerate"));
    header->addWidget(m_draftButton);
    header->addWidget(m_regenerate);
    layout->addLayout(header);
}

// The notice line: a no-reply address, or no action requested.
void ReplySection::buildNotices(QVBoxLayout* layout)
{
    m_noReply = DS::dsWarning(
        tr("Adresse sans réponse détectée. Utilisez le canal de contact indiqué dans le message."),
        QStringLiteral("exclamationmark.bubble"), DS::Font::secondary(), this);
    m_noReply->setObjectName(QStringLiteral("noReplyWarning"));
    layout->addWidget(m_noReply);
    // Like the warning above, this row is built once and takes its visibility from the single hint
    // computed in refresh(), so the two are never shown together.
    m_noAction = new QWidget(this);
    m_noAction->setObjectName(QStringLiteral("noActionHint"));
    auto* noAction = new QHBoxLayout(m_noAction);
    noAction->setContentsMargins(0, 0, 0, 0);
    noAction->setSpacing(DS::Space::s);
    noAction->addWidget(
        new DS::SymbolView(QStringLiteral("info.circle"), Token::textSecondary, 12, m_noAction), 0,
        Qt::AlignTop);
    auto* noActionText =
        DS::label(tr("Aucune action demandée selon l'analyse. Vérifiez si une réponse est utile."),
                  Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::wraps, m_noAction);
    noAction->addWidget(noActionText, 1);
    layout->addWidget(m_noAction);
}

// The standing writing instructions.
void ReplySection::buildInstructions(QVBoxLayout* layout)
{
    m_instructions = new AssistantViews::GrowingTextEdit(1, 3, 0, this);
    m_instructions->setObjectName(QStringLiteral("writingInstructions"));
    m_instructions->setAccessibleName(tr("Consignes de rédaction"));
    m_instructions->setPlaceholderText(
        tr("Vos consignes : phrases courtes, jamais de rendez-vous promis sans validation…"));
    layout->addWidget(
        new DS::Box(Token::raised, Token::lineStrong, m_instructions, DS::Space::m, DS::Space::s, this));
}

// The draft block: the editor, the warning about bracketed placeholders, the actions, then a note.
QWidget* ReplySection::buildDraftBlock()
{
    // Must exist before the helpers below run, since they use m_block as the parent of their
    // widgets.
    m_block = new QWidget(this);
    m_block->setObjectName(QStringLiteral("draftBlock"));
    auto* block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(DS::Space::l);
    m_editor = new AssistantViews::GrowingTextEdit(1, 0, 180, m_block);
    m_editor->setObjectName(QStringLiteral("draftEditor"));
    m_editor->setAccessibleName(tr("Texte du brouillon"));
    block->addWidget(
        new DS::Box(Token::raised, Token::lineStrong, m_editor, DS::Space::m, DS::Space::m, m_block));
    block->addWidget(buildBracketsWarning());
    block->addLayout(buildDraftActions());
    auto* note = DS::label(
        tr("Le brouillon s'ouvre dans Mail avec votre signature. Il n'est jamais envoyé automatiquement."),
        Token::textTertiary, DS::Font::meta(), DS::LabelTrait::wraps, m_block);
    block->addWidget(note);
    return m_block;
}

// The warning of bracketed placeholders left in the draft, with the box that keeps them as they are.
QWidget* ReplySection::buildBracketsWarning()
{
    m_bracketsBlock = new QWidget(m_block);
    auto* brackets = new QVBoxLayout(m_bracketsBlock);
    brackets->setContentsMargins(0, 0, 0, 0);
    brackets->setSpacing(DS::Space::xs);
    // The text is empty here; refreshDraft() writes it and hides the whole block, check box
    // included, when there is nothing to warn about.
    m_brackets = DS::dsWarning(QString(), QStringLiteral("exclamationmark.triangle"), DS::Font::secondary(),
                               m_bracketsBlock);
    m_brackets->setObjectName(QStringLiteral("bracketsWarning"));
    m_bracketsBox =
        AssistantViews::checkBox(tr("Ces crochets sont voulus, garder le texte tel quel"), m_bracketsBlock);
    m_bracketsBox->setObjectName(QStringLiteral("bracketsAcknowledged"));
    brackets->addWidget(m_brackets);
    brackets->addWidget(m_bracketsBox);
    return m_bracketsBlock;
}

// Retouch, reply to all, copy, and create the draft in Mail.
QHBoxLayout* ReplySection::buildDraftActions()
{
    // Created without a parent; the caller's addLayout() gives it one, and with it an owner.
    auto* actions = new QHBoxLayout;
    actions->setSpacing(DS::Space::m);
    m_retouch = new DS::DSMenuButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Retoucher")),
                                     QStringLiteral("wand.and.stars"), DS::DSButtonKind::ghost, false, false,
                                     m_block);
    m_retouch->setObjectName(QStringLiteral("retouch"));
    for (ReplyTransform transform : ReplyTransforms::allCases()) {
        QAction* action = m_retouch->menu()->addAction(ReplyTransforms::displayName(transform));
        action->setData(ReplyTransforms::id(transform));
        // Each action carries its own copy of the transform, so one handler shape serves every
        // entry of the menu.
        connect(action, &QAction::triggered, this, [this, transform] {
            if (m_model)
                m_model->apply(transform, m_context);
        });
    }
    m_replyAll = AssistantViews::checkBox(tr("Répondre à tous"), m_block);
    m_replyAll->setObjectName(QStringLiteral("replyAll"));
    auto* copy = new DS::DSButton(tr("Copier"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, m_block);
    copy->setSymbol(QStringLiteral("doc.on.doc"));
    copy->setObjectName(QStringLiteral("copyDraft"));
    m_copy = copy;
    auto* create = new DS::DSButton(tr("Créer le brouillon dans Mail"),
                                    DS::DSButtonStyle{DS::DSButtonKind::primary}, m_block);
    create->setSymbol(QStringLiteral("square.and.pencil"));
    create->setObjectName(QStringLiteral("createDraft"));
    m_create = create;
    actions->addWidget(m_retouch);
    actions->addWidget(m_replyAll);
    actions->addStretch(1);
    actions->addSpacing(DS::Space::m);
    actions->addWidget(m_copy);
    actions->addWidget(m_create);
    return actions;
}

// The buttons, the editor and the check boxes act on the model.
void ReplySection::connectControls()
{
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->cancel();
    });
    // Both buttons start the same generation; they differ only in when refresh() shows them.
    for (QAbstractButton* start : {m_draftButton, m_regenerate}) {
        connect(start, &QAbstractButton::clicked, this, [this] {
            if (m_model)
                m_model->generateReply(m_context);
        });
    }
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->copyDraft();
    });
    connect(m_create, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->createDraftInMail(m_context);
    });
    // Every edit sends the complete text, not a difference, so the model's draft follows the
    // editor keystroke by keystroke and copying or creating needs no separate save.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_model)
            m_model->setDraft(m_editor->toPlainText());
    });
    // toggled also fires when code changes the box, not only on a click, so refresh() has to block
    // signals while it sets the state.
    connect(m_bracketsBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->setBracketsAcknowledged(on);
    });
    connect(m_replyAll, &QCheckBox::toggled, this, [this](bool on) {
        if (m_model)
            m_model->setReplyAll(on);
    });
}

// The instructions are read from and written to the AI settings; the section follows the model.
void ReplySection::connectModels()
{
    // The preferences are reached only through a context that is still alive; otherwise the field
    // stays empty and unconnected, while the model connections below are still made.
    if (m_context.isAlive()) {
        AISettingsStore* ai = m_context.preferences->ai();
        // Loaded before textChanged is connected, so showing the stored text does not write it
        // straight back to the store.
        m_instructions->showText(ai->writingInstructions());
        // The store is the context object here, so the connection ends with it and the captured
        // pointer is not used after its destruction.
        connect(m_instructions, &QPlainTextEdit::textChanged, ai,
                [this, ai] { ai->setWritingInstructions(m_instructions->toPlainText()); });
        // Brings in changes made to the instructions elsewhere; this connection ends when either
        // the store or the section is destroyed.
        connect(ai, &AISettingsStore::writingInstructionsChanged, this,
                [this, ai] { m_instructions->showText(ai->writingInstructions()); });
    }
    if (m_model) {
        // The braced list needs one common pointer type, so only signals with the same signature
        // can be added; one that takes an argument would need its own connect().
        for (auto signal : {&AssistantModel::activityChanged, &AssistantModel::messageChanged,
                            &AssistantModel::classificationChanged,
                            &AssistantModel::bracketsAcknowledgedChanged, &AssistantModel::replyAllChanged}) {
            connect(m_model, signal, this, &ReplySection::refresh);
        }
        // The draft and the tone have their own slots because they rewrite the editor or the menu,
        // which the general refresh leaves alone.
        connect(m_model, &AssistantModel::draftChanged, this, &ReplySection::refreshDraft);
        connect(m_model, &AssistantModel::toneChanged, this, &ReplySection::refreshTone);
    }
}

void ReplySection::refreshTone()
{
    if (!m_model)
        return;
    m_tone->setText(AssistantPresentation::toneTitle(m_model->tone()));
    for (QAction* action : m_tone->menu()->actions()) {
        // The section title is an action too, but it is not checkable. It carries no data, which
        // toInt() would read as 0 and could match a tone whose value is 0.
        if (action->isCheckable())
            action->setChecked(action->data().toInt() == int(m_model->tone()));
    }
    // Tells the layout that the button's preferred size may have changed along with its title.
    m_tone->updateGeometry();
}

void ReplySection::refreshDraft()
{
    if (!m_model)
        return;
    m_editor->showText(m_model->draft());
    // The warning is derived from the model's draft, and an empty string means there is none.
    const QString warning = AssistantPresentation::bracketsWarning(m_model->draft());
    m_brackets->setText(warning);
    m_bracketsBlock->setVisible(!warning.isEmpty());
    // Runs last because the controls may depend on the draft, for example whether the block is
    // shown.
    refresh();
}

void ReplySection::refresh()
{
    if (!m_model)
        return;
    // All flags come from one snapshot, so the widgets below are set from the same state of the
    // model.
    const AssistantPresentation::Controls c = m_model->controls();
    const bool writing = m_model->activity() == AssistantActivity::writing;
    m_tone->setEnabled(c.toneEnabled);
    m_busy->setVisible(writing);
    // While writing, both buttons are hidden and the busy row takes their place. Otherwise
    // showsRegenerate decides: false shows only the draft button, true only the regenerate one.
    m_draftButton->setVisible(!writing && !c.showsRegenerate);
    m_regenerate->setVisible(!writing && c.showsRegenerate);
    m_draftButton->setEnabled(c.draftEnabled);
    m_regenerate->setEnabled(c.draftEnabled);

    // Needs both the message and the classification, which is why changes to either are connected
    // to this method.
    const AssistantPresentation::ReplyHint hint =
        AssistantPresentation::replyHint(m_model->message(), m_model->classification());
    m_noReply->setVisible(hint == AssistantPresentation::ReplyHint::noReplyAddress);
    m_noAction->setVisible(hint == AssistantPresentation::ReplyHint::noActionRequested);

    // Hiding the block hides everything inside it, including a brackets warning that
    // refreshDraft() has made visible; that warning reappears with the block.
    m_block->setVisible(c.showsDraftBlock);
    m_editor->setEnabled(c.editorEnabled);
    m_retouch->setEnabled(c.retouchEnabled);
    // Copying and creating the draft in Mail share one condition, so they are always enabled or
    // disabled together.
    m_copy->setEnabled(c.exportEnabled);
    m_create->setEnabled(c.exportEnabled);
    // Both blockers last until the end of the method. Without them, a model value of true shown in
    // an unchecked box would emit toggled(true) and call the model's setter from inside its own
    // update.
    const QSignalBlocker blockBrackets(m_bracketsBox);
    m_bracketsBox->setChecked(m_model->bracketsAcknowledged());
    const QSignalBlocker blockReplyAll(m_replyAll);
    m_replyAll->setChecked(m_model->replyAll());
}

} // namespace Corvelle
