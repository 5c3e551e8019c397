#include "Features/Flow/MailReadStatusBar.h"

#include "Features/Flow/AnalysisModel.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowSheetPresentation.h"
#include "Features/Flow/FlowSources.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/ActivityIndicator.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/DottedUnderline.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/ProgressBar.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

using DS::Palette::Token;

DS::DSButton* smallButton(const QString& title, DS::DSButtonKind kind, const char* name, QWidget* parent)
{
    auto* button = new DS::DSButton(title, DS::DSButtonStyle{kind, true}, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// The summary's lines stand 1 px apart and 3 px above the rows under it: tighter than the scale.
constexpr int summaryLineSpacing = 1;
constexpr int summaryBottomGap = 3;

} // namespace

MailReadStatusBar::MailReadStatusBar(FlowModel* flow, MailReadModel* reading, AnalysisModel* analysis,
                                     Actions actions, QWidget* parent)
    : QWidget(parent), m_flow(flow), m_reading(reading), m_analysis(analysis), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("mailReadStatusBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(DS::Space::xl, DS::Space::m, DS::Space::xl, DS::Space::m);
    column->setSpacing(0);
    column->addWidget(buildReadingStrip());
    column->addWidget(buildFailureRow());
    buildSummary(column);
    connectControls();
    connectModels();
    refresh();
}

// While a folder is read: what is read, "Annuler" and the progress.
QWidget* MailReadStatusBar::buildReadingStrip()
{
    m_readingStrip = new QWidget(this);
    auto* strip = new QVBoxLayout(m_readingStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(DS::Space::xs);
    auto* readingRow = new QHBoxLayout;
    // Folder and account names are data: one line, cut rather than widen the column.
    m_readingText = DS::label(QString(), Token::textSecondary, DS::Font::secondary(), DS::LabelTrait::cut,
                              m_readingStrip);
    m_readingText->setObjectName(QStringLiteral("readingText"));
    m_cancel = smallButton(tr("Annuler"), DS::DSButtonKind::ghost, "cancelRead", m_readingStrip);
    readingRow->addWidget(m_readingText, 1);
    readingRow->addWidget(m_cancel);
    strip->addLayout(readingRow);
    m_progress = new DS::ProgressBar(m_readingStrip, DS::Space::xs);
    m_progress->setObjectName(QStringLiteral("readProgress"));
    strip->addWidget(m_progress);
    return m_readingStrip;
}

// A failed read: the reason and "Réessayer".
QWidget* MailReadStatusBar::buildFailureRow()
{
    m_failureRow = new QWidget(this);
    auto* failure = new QHBoxLayout(m_failureRow);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(DS::Space::m);
    m_failureText = DS::dsWarning(QString(), QStringLiteral("exclamationmark.triangle.fill"),
                                  DS::Font::secondary(), m_failureRow);
    m_failureText->setObjectName(QStringLiteral("readFailure"));
    m_retry = smallButton(tr("Réessayer"), DS::DSButtonKind::ghost, "retryRead", m_failureRow);
    failure->addWidget(m_failureText, 1, Qt::AlignTop);
    failure->addWidget(m_retry, 0, Qt::AlignTop);
    return m_failureRow;
}

// The folder's summary with "Analyser…" and "Relire", then the setup error and the analysis rows.
void MailReadStatusBar::buildSummary(QVBoxLayout* column)
{
    m_summary = new QWidget(this);
    auto* lines = new QVBoxLayout(m_summary);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(summaryLineSpacing);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(DS::Space::m);
    m_account = DS::label(QString(), Token::textTertiary, DS::Font::meta(), DS::LabelTrait::cut, m_summary);
    m_account->setObjectName(QStringLiteral("summaryAccount"));
    m_folder = DS::label(QString(), Token::text, DS::Font::secondary(), DS::LabelTrait::cut, m_summary);
    m_folder->setObjectName(QStringLiteral("summaryFolder"));
    m_summaryLine = new DS::DottedUnderlineLabel(QString(), DS::Font::meta(), Token::textSecondary,
                                                 Token::textSecondary, m_summary);
    m_summaryLine->setObjectName(QStringLiteral("summaryLine"));
    // One line, as the two above it: cut with "…" in a narrow list rather than wrapped.
    m_summaryLine->setElides(true);
    m_analyse = smallButton(tr("Analyser…"), DS::DSButtonKind::secondary, "analyse", m_summary);
    m_analyse->setSymbol(QStringLiteral("sparkles"));
    m_analyse->setToolTip(
        tr("Préparer l'analyse IA des messages non analysés : coût estimé et accord avant tout envoi"));
    m_reread = smallButton(tr("Relire"), DS::DSButtonKind::ghost, "reread", m_summary);
    // The rows under the summary are made after its buttons, which stand above them: the order in
    // which Tab reaches them.
    buildSetupRow();
    buildAnalysisRow();
    // The buttons stand beside the account's short name; the folder line and the summary line under
    // them have the strip's whole width, so that " · lus à 9 h 05" and its English stay whole beside
    // buttons of any language, and are cut with "…" only in a list narrower than the line itself.
    heading->addWidget(m_account, 1, Qt::AlignBottom);
    heading->addWidget(m_analyse);
    heading->addWidget(m_reread);
    lines->addLayout(heading);
    lines->addWidget(m_folder);
    lines->addWidget(m_summaryLine);
    lines->addSpacing(summaryBottomGap);
    column->addWidget(m_summary);
    // The analysis row runs under the whole summary too, so a setup error has the strip's width to
    // wrap in.
    column->addWidget(m_setupRow);
    column->addWidget(m_analysisRow);
}

// A setup error of the analysis, with "Ouvrir les paramètres".
void MailReadStatusBar::buildSetupRow()
{
    m_setupRow = new QWidget(this);
    auto* setup = new QHBoxLayout(m_setupRow);
    setup->setContentsMargins(0, DS::Space::xxs, 0, 0);
    setup->setSpacing(DS::Space::s);
    m_setupError = DS::dsWarning(QString(), QStringLiteral("exclamationmark.triangle.fill"),
                                 DS::Font::secondary(), m_setupRow);
    m_setupError->setObjectName(QStringLiteral("setupError"));
    m_settings =
        smallButton(tr("Ouvrir les paramètres"), DS::DSButtonKind::secondary, "openSettings", m_setupRow);
    setup->addWidget(m_setupError, 1, Qt::AlignTop);
    setup->addWidget(m_settings, 0, Qt::AlignTop);
}

// The batch analysis: its spinner, its line and "Arrêter".
void MailReadStatusBar::buildAnalysisRow()
{
    m_analysisRow = new QWidget(this);
    auto* analysisRow = new QHBoxLayout(m_analysisRow);
    analysisRow->setContentsMargins(0, 0, 0, 0);
    analysisRow->setSpacing(DS::Space::s);
    m_spinner = new DS::ActivityIndicator(12, m_analysisRow);
    m_analysisText =
        DS::label(QString(), Token::textSecondary, DS::Font::meta(), DS::LabelTrait::wraps, m_analysisRow);
    // Centred on the spinner and the button beside it: one line sits in the middle of the row.
    m_analysisText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_analysisText->setObjectName(QStringLiteral("analysisLine"));
    m_analysisText->setMaximumHeight(2 * QFontMetrics(DS::Font::meta()).lineSpacing() + 2);
    m_stop = smallButton(tr("Arrêter"), DS::DSButtonKind::ghost, "stopAnalysis", m_analysisRow);
    analysisRow->addWidget(m_spinner);
    analysisRow->addWidget(m_analysisText, 1);
    analysisRow->addWidget(m_stop);
}

// "Annuler", "Réessayer" and "Relire", "Ouvrir les paramètres", "Analyser…" and "Arrêter".
void MailReadStatusBar::connectControls()
{
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_reading)
            m_reading->cancel();
    });
    const auto reread = [this] {
        if (m_actions.reread)
            m_actions.reread();
    };
    connect(m_retry, &QAbstractButton::clicked, this, reread);
    connect(m_reread, &QAbstractButton::clicked, this, reread);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_actions.openSettings)
            m_actions.openSettings();
    });
    connect(m_analyse, &QAbstractButton::clicked, this, [this] {
        if (m_analysis && m_actions.context)
            m_analysis->prepare(m_actions.context());
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (m_analysis)
            m_analysis->cancel();
    });
}

// The strip follows the reading, the flow's source and the analysis.
void MailReadStatusBar::connectModels()
{
    if (m_flow) {
        connect(m_flow, &FlowModel::itemsChanged, this, &MailReadStatusBar::refresh);
        for (auto signal : {&FlowSources::sourceChanged, &FlowSources::lastMergeChanged})
            connect(m_flow->sources(), signal, this, &MailReadStatusBar::refresh);
    }
    if (m_reading) {
        connect(m_reading, &MailReadModel::phaseChanged, this, &MailReadStatusBar::refresh);
        connect(m_reading, &MailReadModel::mailboxChanged, this, &MailReadStatusBar::refresh);
    }
    if (m_analysis) {
        connect(m_analysis, &AnalysisModel::phaseChanged, this, &MailReadStatusBar::refresh);
        connect(m_analysis, &AnalysisModel::setupErrorChanged, this, &MailReadStatusBar::refresh);
    }
}

void MailReadStatusBar::refresh()
{
    using FlowPresentation::StatusContent;
    if (!m_flow || !m_reading || !m_analysis) {
        setVisible(false);
        return;
    }
    const MailReadModel::Phase& phase = m_reading->phase();
    const FlowSource& source = m_flow->sources()->source();
    const StatusContent content = FlowPresentation::statusContent(phase, source);
    m_readingStrip->setVisible(content == StatusContent::reading);
    m_failureRow->setVisible(content == StatusContent::failure);
    m_summary->setVisible(content == StatusContent::summary);
    if (content != StatusContent::summary) {
        m_setupRow->setVisible(false);
        m_analysisRow->setVisible(false);
    }
    // Hidden, the strip takes no room in the list's column.
    setVisible(content != StatusContent::nothing);

    switch (content) {
    case StatusContent::reading:
        m_readingText->setText(
            FlowPresentation::readingText(m_reading->mailbox().value_or(QString()), phase.progress()));
        m_progress->setValue(phase.progress() / 100.0);
        break;
    case StatusContent::failure:
        m_failureText->setText(FlowPresentation::readFailureText(phase.message()));
        break;
    case StatusContent::summary: {
        m_account->setText(MailReadModel::shownAccountName(source.account()));
        m_folder->setText(FlowPresentation::folderLine(source.mailbox(), int(m_flow->items().size()),
                                                       FlowPresentation::doneTime(phase)));
        m_summaryLine->setText(
            FlowPresentation::summaryLine(m_flow->items(), m_flow->sources()->lastMerge()));
        const AnalysisModel::Phase& analysis = m_analysis->phase();
        const std::optional<QString>& setupError = m_analysis->setupError();
        m_setupRow->setVisible(setupError.has_value());
        if (setupError)
            m_setupError->setText(*setupError);
        const std::optional<QString> line = FlowPresentation::analysisLine(analysis, setupError);
        m_analysisRow->setVisible(!setupError && line.has_value());
        m_analysisText->setText(line.value_or(QString()));
        m_spinner->setVisible(analysis.isRunning());
        m_stop->setVisible(analysis.isRunning());
        m_analyse->setVisible(
            FlowPresentation::offersAnalysis(int(AnalysisModel::pendingCount(*m_flow)), analysis));
        break;
    }
    case StatusContent::nothing:
        break;
    }
}

void MailReadStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DS::Palette::background());
}

} // namespace Corvelle
