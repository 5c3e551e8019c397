/*
 * Builds a column of controls, message identity and foldable text once, then fills it from the
 * model whenever the model signals a change. Clicks go the other way: they call the model with the
 * stored context, and the labels change only when its signals come back. A new message runs the
 * full refresh, while a change of activity only updates whether the two buttons can be pressed.
 * Folding the text is purely local and never reaches the model.
 */
#include "Features/Assistant/MessageHeader.h"

#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantPresentation.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Disclosure.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/MenuButtons.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

// The context is moved into the member, so the constructor body and the click handlers must use
// m_context; the parameter is spent once the initialiser list has run.
MessageHeader::MessageHeader(AssistantModel* model, AssistantContext context, QWidget* parent)
    : QWidget(parent), m_model(model), m_context(std::move(context))
{
    setObjectName(QStringLiteral("messageHeader"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, DS::Space::xxl, 0, DS::Space::xxl);
    layout->setSpacing(DS::Space::l);

    // 1. The control row.
    auto* controls = new QHBoxLayout;
    controls->setSpacing(DS::Space::s);
    auto* read =
        new DS::DSButton(tr("Lire un autre message"), DS::DSButtonStyle{DS::DSButtonKind::secondary}, this);
    read->setSymbol(QStringLiteral("arrow.clockwise"));
    read->setToolTip(tr("Relire la sélection actuelle de Mail"));
    read->setObjectName(QStringLiteral("readAgain"));
    m_read = read;
    // QT_TRANSLATE_NOOP only marks the text for extraction and yields it unchanged, so the icon
    // button receives the source string, unlike the tr() texts around it.
    m_close = new DS::DSIconButton(QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Fermer ce message")),
                                   QStringLiteral("xmark"), false, this);
    m_close->setObjectName(QStringLiteral("closeMessage"));
    controls->addWidget(m_read);
    controls->addStretch(1);
    controls->addWidget(m_close);
    layout->addLayout(controls);

    // 2. The identity block.
    m_identity = new QWidget(this);
    auto* identity = new QVBoxLayout(m_identity);
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(DS::Space::xs);
    m_subject = DS::label(QString(), Token::text, DS::Font::title(),
                          DS::LabelTrait::wraps | DS::LabelTrait::keyboardSelectable, m_identity);
    m_subject->setObjectName(QStringLiteral("subject"));
    m_sender = DS::label(QString(), Token::textSecondary, DS::Font::secondary(), {}, m_identity);
    m_meta = DS::label(QString(), Token::textTertiary, DS::Font::meta(), {}, m_identity);
    m_meta->setObjectName(QStringLiteral("metaLine"));
    m_replyTo = DS::dsWarning(QString(), QStringLiteral("arrowshape.turn.up.left"), DS::Font::secondary(),
                              m_identity);
    m_replyTo->setToolTip(tr("En-tête Reply-To : Mail répond à cette adresse, pas à l'expéditeur."));
    m_replyTo->setObjectName(QStringLiteral("replyToWarning"));
    identity->addWidget(m_subject);
    identity->addWidget(m_sender);
    identity->addWidget(m_meta);
    identity->addWidget(m_replyTo);
    layout->addWidget(m_identity);

    // 3. The disclosure, closed at first.
    auto* disclosureBlock = new QVBoxLayout;
    disclosureBlock->setSpacing(DS::Space::xs);
    auto* disclosure = new DS::Disclosure(tr("Message original"), this);
    disclosure->setObjectName(QStringLiteral("originalMessage"));
    m_disclosure = disclosure;
    m_body = DS::label(QString(), Token::text, DS::Font::body(),
                       DS::LabelTrait::wraps | DS::LabelTrait::keyboardSelectable, this);
    m_body->setObjectName(QStringLiteral("originalBody"));
    // Hidden explicitly to match the closed disclosure; otherwise the body would appear together
    // with its parent before the first toggle.
    m_body->hide();
    // The leading alignment keeps the disclosure at its own width instead of stretching its
    // clickable area across the column.
    disclosureBlock->addWidget(m_disclosure, 0, Qt::AlignLeading);
    disclosureBlock->addWidget(m_body);
    layout->addLayout(disclosureBlock);

    // 4. What leaves the Mac.
    auto* note = DS::label(tr("Analyser ou rédiger envoie l'objet, l'expéditeur et le texte de ce message "
                              "au fournisseur d'IA choisi. Les pièces jointes ne sont jamais envoyées."),
                           Token::textTertiary, DS::Font::meta(), DS::LabelTrait::wraps, this);
    layout->addWidget(note);

    // The QPointer turns null when the model is destroyed, so a click after that does nothing.
    connect(m_read, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->readSelection(m_context);
    });
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->closeMessage();
    });
    connect(m_disclosure, &QAbstractButton::toggled, m_body, &QWidget::setVisible);
    if (m_model) {
        connect(m_model, &AssistantModel::messageChanged, this, &MessageHeader::refresh);
        connect(m_model, &AssistantModel::activityChanged, this, &MessageHeader::refreshState);
    }
    // The signals report only later changes, so a message already in the model has to be drawn
    // here.
    refresh();
}

void MessageHeader::refresh()
{
    // Without a message the labels keep their last text and the buttons their last state;
    // activityChanged still reaches refreshState directly.
    if (!m_model || !m_model->message())
        return;
    const MailMessageSnapshot& message = *m_model->message();
    m_subject->setText(AssistantPresentation::subjectTitle(message.subject));
    m_sender->setText(message.sender);
    m_meta->setText(AssistantPresentation::metaLine(message));
    const std::optional<QString> replyTo = m_model->replyTargetIfDifferent();
    // With no differing reply target the text is cleared as well as hidden, so no address from the
    // previous message stays in the label.
    m_replyTo->setText(replyTo ? AssistantPresentation::replyToWarning(*replyTo) : QString());
    m_replyTo->setVisible(replyTo.has_value());
    m_body->setText(message.body);
    refreshState();
}

void MessageHeader::refreshState()
{
    if (!m_model)
        return;
    // One flag governs both buttons: while the model does not allow a new read, the message cannot
    // be closed either.
    const bool idle = m_model->controls().readEnabled;
    m_read->setEnabled(idle);
    m_close->setEnabled(idle);
}

} // namespace Corvelle
