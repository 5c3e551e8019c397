#include "Features/Assistant/AssistantView.h"

#include "Features/Assistant/AssistantModel.h"
#include "Features/Assistant/AssistantPresentation.h"
#include "Features/Assistant/ClassificationSection.h"
#include "Features/Assistant/MessageHeader.h"
#include "Features/Assistant/ReplySection.h"
#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Marks.h"
#include "Features/Shared/NoticeHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"
#include "Features/Shared/ToolColumn.h"

#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

namespace {

// The message page's column: at most 760 px wide between its side paddings, centred.
constexpr int kColumnWidth = 760;
// The free space under the column; while a banner floats at the bottom, enough for the column's end
// to clear it.
constexpr int kColumnBottom = DS::Space::xxl;
constexpr int kColumnBottomUnderNotice = 80;

} // namespace

AssistantEmpty::AssistantEmpty(std::function<void()> read, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("assistantEmpty"));
    // The empty page is a tool page: its column at most 560 px wide, 32 px in from every side, at the
    // leading edge of the page.
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(DS::Space::xl);
    auto* intro = new QVBoxLayout;
    intro->setSpacing(DS::Space::m);
    auto* title = DS::label(tr("Message sélectionné dans Mail"), Token::text, DS::Font::title(), {}, column);
    title->setObjectName(QStringLiteral("emptyTitle"));
    intro->addWidget(title);
    auto* explanation = DS::label(
        tr("Sélectionnez un message dans Mail, puis lisez-le ici pour le classer, le ranger et préparer une "
           "réponse. La réponse s'ouvre en brouillon dans Mail ; rien n'est envoyé automatiquement."),
        Token::textSecondary, DS::Font::body(), DS::LabelTrait::wraps, column);
    intro->addWidget(explanation);
    stack->addLayout(intro);
    auto* button = new DS::DSButton(tr("Lire le message sélectionné"),
                                    DS::DSButtonStyle{DS::DSButtonKind::primary}, column);
    button->setSymbol(QStringLiteral("envelope.open"));
    button->setToolTip(tr("Lire le message sélectionné dans Mail"));
    button->setObjectName(QStringLiteral("readSelection"));
    stack->addWidget(button, 0, Qt::AlignLeading);
    auto* note = DS::label(tr("La lecture se fait sur ce Mac. Rien ne part vers l'IA tant que vous ne "
                              "cliquez pas sur « Analyser » ou « Rédiger »."),
                           Token::textTertiary, DS::Font::secondary(), DS::LabelTrait::wraps, column);
    stack->addWidget(note);
    stack->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DS::toolColumn(column, this));
    connect(button, &QAbstractButton::clicked, this, [read = std::move(read)] {
        if (read)
            read();
    });
}

AssistantView::AssistantView(AssistantModel* model, AssistantContext context, QWidget* parent)
    : QWidget(parent), m_model(model), m_context(std::move(context))
{
    setObjectName(QStringLiteral("assistantScreen"));
    m_pages = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_empty = new AssistantEmpty(
        [this] {
            if (m_model)
                m_model->readSelection(m_context);
        },
        m_pages);
    m_pages->addWidget(m_empty);

    m_column = new DS::PageColumn(kColumnWidth, m_pages);
    m_column->setObjectName(QStringLiteral("assistantColumn"));
    // The indicator stays shown.
    m_column->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_column->setBottomPadding(kColumnBottom);
    QWidget* column = m_column->column();
    m_header = new MessageHeader(model, m_context, column);
    m_classification = new ClassificationSection(model, m_context, column);
    m_reply = new ReplySection(model, m_context, column);
    m_usage = DS::label(QString(), Token::textTertiary, DS::Font::meta(), {}, column);
    m_usage->setObjectName(QStringLiteral("lastCall"));
    m_usage->setContentsMargins(0, DS::Space::l, 0, DS::Space::l);
    m_column->addBlock(m_header);
    m_column->addBlock(new DS::DSDivider(column));
    m_column->addBlock(m_classification);
    m_column->addBlock(new DS::DSDivider(column));
    m_column->addBlock(m_reply);
    m_column->addBlock(m_usage);
    m_pages->addWidget(m_column);
    m_notices = new DS::NoticeHost(this);

    if (m_model) {
        connect(m_model, &AssistantModel::messageChanged, this, &AssistantView::refreshPage);
        connect(m_model, &AssistantModel::noticeChanged, this, &AssistantView::refreshNotice);
        connect(m_model, &AssistantModel::lastUsageChanged, this, &AssistantView::refreshUsage);
    }
    refreshPage();
    refreshUsage();
    refreshNotice();
}

void AssistantView::refreshPage()
{
    const bool hasMessage = m_model && m_model->message();
    m_pages->setCurrentWidget(hasMessage ? static_cast<QWidget*>(m_column) : m_empty);
}

void AssistantView::refreshUsage()
{
    const std::optional<QString> usage = m_model ? m_model->lastUsage() : std::nullopt;
    m_usage->setText(usage ? AssistantPresentation::lastCallLine(*usage) : QString());
    m_usage->setVisible(usage.has_value());
}

void AssistantView::refreshNotice()
{
    const std::optional<AssistantModel::Notice> notice = m_model ? m_model->notice() : std::nullopt;
    // Room under the column so that the banner never hides its end. A page read down to its end stays
    // there as the room grows: the banner would otherwise come over its last line ("Dernier appel").
    // Only a growing room lengthens the page; a banner replacing another changes nothing, and a
    // watch left waiting would pull the page to its end at some later resize.
    QScrollBar* bar = m_column->verticalScrollBar();
    QObject::disconnect(m_keepEnd);
    const int padding = notice ? kColumnBottomUnderNotice : kColumnBottom;
    if (padding > m_column->bottomPadding() && bar->value() == bar->maximum()) {
        m_keepEnd = connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
            QObject::disconnect(m_keepEnd);
            bar->setValue(maximum);
        });
    }
    m_column->setBottomPadding(padding);
    if (!notice) {
        m_notices->clear();
        return;
    }
    m_notices->show(
        notice->text, notice->isError,
        [model = m_model] {
            if (model)
                model->setNotice(std::nullopt);
        },
        QStringLiteral("assistantNotice"));
}

} // namespace Corvelle
