#include "Features/Settings/SettingsPanel.h"

#include "Features/Chrome/ChromeSymbolButton.h"
#include "Features/Chrome/SidebarListView.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/Theme.h"
#include "Features/Shared/TokenLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace Corvelle {

using DS::Palette::Token;

namespace {

constexpr int titleBarHeight = 48;
constexpr int listWidth = 230;
// The list's own padding, less the inset the sidebar delegate already draws its rows with.
constexpr int listPadding = DS::Space::l - SidebarLook::columnPadding;

// The title bar: "Paramètres" and the close button over a 1-px line.
class TitleBar : public QWidget
{
public:
    explicit TitleBar(QWidget* parent) : QWidget(parent) { setFixedHeight(titleBarHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, height() - 1, width(), 1), DS::Palette::color(Token::line));
    }
};

// The pane list: the sidebar's rows over the background colour. Escape is not the list's key: it
// closes the panel.
class PaneList : public SidebarListView
{
public:
    PaneList(SettingsPaneModel* model, QWidget* parent)
        : SidebarListView(
              model, [model](int row) { return model->activate(row); }, parent)
    {
        setBackdrop(Token::background);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->ignore();
            return;
        }
        SidebarListView::keyPressEvent(event);
    }
};

// The column under the list: the background colour and a 1-px line along its trailing edge.
class PaneColumn : public QWidget
{
public:
    PaneColumn(QListView* list, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("settingsPaneColumn"));
        setFixedWidth(listWidth);
        auto* layout = new QVBoxLayout(this);
        // The trailing line takes one more pixel.
        layout->setContentsMargins(listPadding, 0, listPadding + 1, DS::Space::l);
        layout->addWidget(list);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DS::Palette::color(Token::background));
        painter.fillRect(QRect(width() - 1, 0, 1, height()), DS::Palette::color(Token::line));
    }
};

} // namespace

SettingsPanel::SettingsPanel(SettingsPaneModel* model, Pages pages, QWidget* parent)
    : QWidget(parent), m_pages(std::move(pages)), m_model(model)
{
    setObjectName(QStringLiteral("settingsPanel"));
    // Its own size when it stands alone; the sheet that hosts it fits it to the window (sizeWithin).
    resize(preferredSize());
    setFont(DS::Font::body());

    auto* titleBar = new TitleBar(this);
    titleBar->setObjectName(QStringLiteral("settingsTitleBar"));
    auto* title = DS::label(tr("Paramètres"), Token::text, DS::Font::listTitle(), {}, titleBar);
    title->setObjectName(QStringLiteral("settingsTitle"));
    m_close = new ChromeSymbolButton(QStringLiteral("xmark"), 12, QSize(28, 28), Token::text, std::nullopt,
                                     titleBar);
    m_close->setObjectName(QStringLiteral("settingsCloseButton"));
    m_close->setAccessibleName(tr("Fermer"));
    m_close->setToolTip(tr("Fermer"));
    connect(m_close, &QAbstractButton::clicked, this, &SettingsPanel::closeRequested);
    auto* bar = new QHBoxLayout(titleBar);
    // The bottom line takes the last pixel.
    bar->setContentsMargins(DS::Space::xxl, 0, DS::Space::l, 1);
    bar->setSpacing(DS::Space::m);
    bar->addWidget(title, 0, Qt::AlignVCenter);
    bar->addStretch(1);
    bar->addWidget(m_close, 0, Qt::AlignVCenter);

    m_list = new PaneList(m_model, this);
    m_list->setObjectName(QStringLiteral("settingsPaneList"));
    m_list->setAccessibleName(tr("Préférences"));

    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("settingsPageArea"));
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(new PaneColumn(m_list, this));
    body->addWidget(m_pageArea, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addLayout(body, 1);

    connect(m_model, &SettingsPaneModel::paneChanged, this, [this] {
        // The list is drawn again with the new selection: the flag is read again then.
        m_model->refresh();
        showPane();
    });
    connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, [this] {
        update();
        m_list->viewport()->update();
    });
    showPane();
}

QSize SettingsPanel::sizeWithin(QSize window)
{
    return DS::SheetHost::sizeWithin(preferredSize(), window);
}

void SettingsPanel::showPane()
{
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    PageBuilder build;
    switch (m_model->pane()) {
    case SettingsPane::general:
        build = m_pages.general;
        break;
    case SettingsPane::ai:
        build = m_pages.ai;
        break;
    case SettingsPane::diagnostics:
        build = m_pages.diagnostics;
        break;
    case SettingsPane::admin:
        build = m_pages.admin;
        break;
    case SettingsPane::about:
        build = m_pages.about;
        break;
    }
    QWidget* page = build ? build() : nullptr;
    if (!page) {
        page = new QWidget;
        page->setObjectName(QStringLiteral("emptySettingsPage"));
    }
    m_page = page;
    m_pageArea->layout()->addWidget(page);
    page->show();
}

void SettingsPanel::keyPressEvent(QKeyEvent* event)
{
    // Reached only when no control of the page took the key first.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Palette::color(Token::panel));
}

void SettingsPanel::showEvent(QShowEvent* event)
{
    m_model->refresh();
    QWidget::showEvent(event);
}

} // namespace Corvelle
