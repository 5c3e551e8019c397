/*
 * Shows the request for access to Mail and offers the way on to the next step. The explanation and
 * the footer are built once; refresh() runs at the start and at each status change, replaces the
 * status row between them and sets which footer buttons are shown. A click on the allow button
 * goes to the model, whose statusChanged brings control back to refresh().
 */
#include "Features/Onboarding/MailStep.h"

#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/BusyRow.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DesktopOpener.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;
using Kind = MailStepModel::Status::Kind;

// `model` must not be null, as it is connected to and read here. `open` may be empty: the settings
// button then goes through the desktop.
MailStep::MailStep(MailStepModel* model, UrlOpener open, QWidget* parent)
    : QWidget(parent), m_model(model), m_open(std::move(open))
{
    setObjectName(QStringLiteral("mailStep"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(DS::Space::l);
    m_column->addWidget(
        DS::label(tr("Brivane lit le message que vous lui montrez et prépare des brouillons dans "
                     "Mail. macOS vous demandera l'autorisation de piloter Mail ; rien n'est "
                     "envoyé sans vous."),
                  Token::textSecondary, DS::Font::body(), DS::LabelTrait::wraps));

    // Takes up the spare height, which keeps the footer at the bottom whether or not a status row
    // stands above it.
    m_column->addStretch(1);
    m_footer = new StepFooter;
    m_allow = new DS::DSButton(tr("Autoriser l'accès à Mail"), DS::DSButtonStyle{DS::DSButtonKind::primary});
    m_allow->setObjectName(QStringLiteral("allowButton"));
    m_allow->setSymbol(QStringLiteral("envelope"));
    m_continue = new DS::DSButton(tr("Continuer"), DS::DSButtonStyle{DS::DSButtonKind::primary});
    m_continue->setObjectName(QStringLiteral("continueButton"));
    // Both primary buttons are added to the footer for good; refresh() shows one and hides the
    // other.
    m_footer->addPrimary(m_allow);
    m_footer->addPrimary(m_continue);
    m_column->addWidget(m_footer);

    // Skipping and continuing end in the same signal, so a listener cannot tell from it which was
    // chosen.
    connect(m_footer, &StepFooter::skipped, this, &MailStep::next);
    connect(m_continue, &QAbstractButton::clicked, this, &MailStep::next);
    connect(m_allow, &QAbstractButton::clicked, m_model, &MailStepModel::requestAccess);
    connect(m_model, &MailStepModel::statusChanged, this, &MailStep::refresh);
    // Draws the status the model already has, as statusChanged reports later changes only. It
    // needs the footer and both buttons to exist.
    refresh();
}

void MailStep::refresh()
{
    const MailStepModel::Status& status = m_model->status();
    // Takes the whole row away, including the settings button a failure may have. For that reason
    // nothing in the row may change the model's status directly from its own click, or it would be
    // deleted while still handling it.
    delete m_status;
    m_status = nullptr;
    switch (status.kind) {
    case Kind::idle:
        break;
    case Kind::checking: {
        m_status =
            new DS::BusyRow(tr("En attente de l'autorisation…"), Token::textSecondary, DS::Font::secondary(),
                            nullptr, DS::BusyRow::defaultIndicatorSize, DS::Space::s);
        break;
    }
    case Kind::granted:
        m_status = symbolLabel(QStringLiteral("checkmark.circle.fill"),
                               MailStepModel::grantedText(status.accounts), Token::ready, DS::Font::body());
        break;
    // This status can need two widgets, so the row is a container: the warning, then the settings
    // button where the model allows it.
    case Kind::failed: {
        m_status = new QWidget;
        auto* stack = new QVBoxLayout(m_status);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(DS::Space::m);
        auto* warning =
            DS::dsWarning(status.message, QStringLiteral("exclamationmark.triangle.fill"), DS::Font::body());
        warning->setObjectName(QStringLiteral("failureText"));
        stack->addWidget(warning);
        if (status.canOpenSettings) {
            auto* settings = new DS::DSButton(tr("Ouvrir Réglages Système"),
                                              DS::DSButtonStyle{DS::DSButtonKind::secondary, true});
            settings->setObjectName(QStringLiteral("openSettingsButton"));
            connect(settings, &QAbstractButton::clicked, this, [this] {
                // Whether the settings opened is not looked at: the message above already says
                // where the permission is.
                if (m_open)
                    m_open(MailStepModel::automationSettingsURL());
                else
                    DS::openOnDesktop(MailStepModel::automationSettingsURL(), this, {});
            });
            stack->addWidget(settings, 0, Qt::AlignLeft);
        }
        break;
    }
    }
    if (m_status) {
        m_status->setObjectName(QStringLiteral("mailStatus"));
        // Position 0 is the explanation, so 1 puts the row right below it and above the stretch.
        m_column->insertWidget(1, m_status);
        m_status->show();
    }
    m_footer->setShowsSkip(m_model->showsSkip());
    // This and the last line take opposite values of primaryContinues(), so exactly one of the two
    // primary buttons is shown.
    m_allow->setVisible(!m_model->primaryContinues());
    m_allow->setEnabled(m_model->primaryEnabled());
    m_continue->setVisible(m_model->primaryContinues());
}

} // namespace Corvelle
