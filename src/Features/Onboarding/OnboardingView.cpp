/*
 * Shows the onboarding as a dialog whose header and title stay while the step widget below them is
 * replaced. Step widgets signal next or finish to the OnboardingModel, which answers with
 * stepChanged(), rebuilding the step through showStep(), or with completed(), accepting the
 * dialog. Closing also runs the other way: done() calls complete() on the model, and m_closing
 * keeps the two paths from re-entering each other. The height is measured again after a step
 * change and after a layout request.
 */
#include "Features/Onboarding/OnboardingView.h"

#include "Core/Persistence/PreferencesStore.h"
#include "Features/Onboarding/AIStep.h"
#include "Features/Onboarding/MailStep.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

namespace {

QWidget* privacyRow(const QString& symbol, const QString& title, const QString& detail)
{
    auto* row = new QWidget;
    // The row itself carries title and detail as its accessible name, since the icon and the two
    // labels are separate widgets.
    row->setAccessibleName(title + QStringLiteral(". ") + detail);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DS::Space::l);
    auto* icon = new DS::SymbolView(symbol, Token::textSecondary, 16);
    // A fixed 20 px column for the icon makes the texts of the three rows start at the same x,
    // whatever the symbol.
    icon->setFixedWidth(20);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(DS::Space::xxs);
    stack->addWidget(DS::label(title, Token::text, DS::Font::strong()));
    stack->addWidget(DS::label(detail, Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::wraps));
    layout->addLayout(stack, 1);
    return row;
}

} // namespace

PrivacyStep::PrivacyStep(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("privacyStep"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DS::Space::l);
    column->addWidget(privacyRow(QStringLiteral("desktopcomputer"), tr("Sur ce Mac"),
                                 tr("Lecture du message choisi, analyse du nettoyage (sans IA), clés dans le "
                                    "trousseau.")));
    column->addWidget(privacyRow(QStringLiteral("arrow.up.forward.circle"),
                                 tr("Vers le fournisseur choisi, seulement quand vous cliquez"),
                                 tr("« Analyser » ou « Rédiger » envoie l'objet, l'expéditeur et le texte du "
                                    "message. Jamais les pièces jointes.")));
    column->addWidget(
        privacyRow(QStringLiteral("hand.raised"), tr("Toujours sous votre contrôle"),
                   tr("Rien n'est envoyé, déplacé ni mis à la corbeille sans votre confirmation.")));
    auto* footer = new StepFooter;
    auto* start = new DS::DSButton(tr("Commencer"), DS::DSButtonStyle{DS::DSButtonKind::primary});
    start->setObjectName(QStringLiteral("startButton"));
    footer->addPrimary(start);
    column->addWidget(footer);
    connect(start, &QAbstractButton::clicked, this, &PrivacyStep::finish);
}

OnboardingView::OnboardingView(OnboardingModel* model, UrlOpener openUrl, QWidget* parent)
    : QDialog(parent), m_model(model), m_openUrl(std::move(openUrl))
{
    setObjectName(QStringLiteral("onboardingSheet"));
    setWindowTitle(tr("Présentation de Brivane"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFixedWidth(560);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(DS::Space::page, DS::Space::page, DS::Space::page, DS::Space::page);
    m_column->setSpacing(0);

    auto* header = new QHBoxLayout;
    m_counter = DS::label(QString(), Token::textTertiary, DS::Font::caption());
    m_counter->setObjectName(QStringLiteral("stepCounter"));
    // The header keeps its height on the last step, where the skip button is gone.
    m_counter->setMinimumHeight(24);
    m_skip = new DS::DSButton(tr("Passer la présentation"), DS::DSButtonStyle{DS::DSButtonKind::ghost, true});
    m_skip->setObjectName(QStringLiteral("skipButton"));
    header->addWidget(m_counter);
    header->addStretch(1);
    header->addWidget(m_skip);
    m_column->addLayout(header);

    m_title = DS::label(QString(), Token::text, DS::Font::title());
    m_title->setObjectName(QStringLiteral("stepTitle"));
    m_title->setContentsMargins(0, DS::Space::m, 0, DS::Space::l);
    m_column->addWidget(m_title);
    m_column->addStretch(1);

    // The button does not close the sheet itself: complete() emits completed(), and the handler
    // below accepts the dialog.
    connect(m_skip, &QAbstractButton::clicked, m_model, &OnboardingModel::complete);
    // While done() is running, completed() comes from its own call to the model; accepting then
    // would enter done() a second time and with the Accepted result.
    connect(m_model, &OnboardingModel::completed, this, [this] {
        if (!m_closing)
            accept();
    });
    connect(m_model, &OnboardingModel::stepChanged, this, &OnboardingView::showStep);
    showStep();
}

void OnboardingView::showStep()
{
    const OnboardingModel::Step step = m_model->step();
    m_counter->setText(OnboardingModel::counter(step));
    m_title->setText(OnboardingModel::title(step));
    m_skip->setVisible(m_model->canSkip());

    // The old step goes later (its own signal may be what brought us here); hidden at once.
    if (m_step) {
        m_step->hide();
        // Losing its parent takes the widget out of m_column at once, so the insertion index below
        // counts only what stays. The deletion itself waits for the event loop.
        m_step->setParent(nullptr);
        m_step->deleteLater();
    }
    m_step = nullptr;
    switch (step) {
    case OnboardingModel::Step::mail: {
        // Created without a parent; insertWidget() below makes the step a child of the sheet. Its
        // model comes from the OnboardingModel and outlives the widget.
        auto* mail = new MailStep(m_model->mailStep(), m_openUrl);
        connect(mail, &MailStep::next, m_model, &OnboardingModel::next);
        m_step = mail;
        break;
    }
    case OnboardingModel::Step::ai: {
        auto* ai = new AIStep(m_model->aiStep(), m_model->preferences(), m_openUrl);
        connect(ai, &AIStep::next, m_model, &OnboardingModel::next);
        m_step = ai;
        break;
    }
    case OnboardingModel::Step::privacy: {
        auto* privacy = new PrivacyStep;
        connect(privacy, &PrivacyStep::finish, m_model, &OnboardingModel::complete);
        m_step = privacy;
        break;
    }
    }
    // Index 0 is the header layout, 1 the title and 2 the stretch, so the step lands between title
    // and stretch.
    m_column->insertWidget(2, m_step);
    m_step->show();
    fitHeight();
}

void OnboardingView::fitHeight()
{
    // The width is fixed; the height follows the content at that width.
    m_column->activate();
    // Wrapping labels make the layout height-for-width: the text has to be measured as it breaks
    // at 560 px. Without such an item the plain size hint is enough.
    const int height = m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width())
                                                     : m_column->totalSizeHint().height();
    setFixedHeight(height);
}

bool OnboardingView::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // A status shown or gone, a text rewrapped: the layout has just been activated for the new content
    // (its request reaches the sheet, wherever the sheet host has put it), and the height follows.
    if (event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void OnboardingView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Cancel)) {
        // Escape skips the presentation on the first two steps; on the last it does nothing.
        if (m_model->canSkip())
            m_model->complete();
        // Consumed on the last step too: passed on to QDialog, Escape would reject the dialog
        // there.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Two orders of calls meet here. From the skip button, complete() emits completed(), the handler
// accepts, and the complete() below emits nothing the second time. On a dismissal done() comes
// first: its complete() emits completed() while m_closing is true, the handler does nothing, and
// QDialog::done() keeps the result passed in.
void OnboardingView::done(int result)
{
    // Every way out marks onboarding completed, once the sheet is really closing.
    m_closing = true;
    m_model->complete();
    QDialog::done(result);
    m_closing = false;
}

} // namespace Corvelle
