#include "App/RootView.h"

#include "App/AppState.h"
#include "Features/Chrome/MainToolBar.h"
#include "Features/Chrome/NavigationModel.h"
#include "Features/Chrome/SidebarView.h"
#include "Features/Cleanup/CleanupModel.h"
#include "Features/Flow/FlowFilters.h"
#include "Features/Flow/FlowModel.h"
#include "Features/Flow/FlowWorkspaceView.h"
#include "Features/Flow/MailReadModel.h"
#include "Features/Shared/Notices.h"
#include "Features/Shared/Palette.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Corvelle {

namespace {

// The edge between the sidebar and the detail column: a 1-px line of the design system that the user
// drags (Qt widens its grab area on both sides). Neither column collapses by dragging.
class ColumnHandle final : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(contentsRect(), DS::Palette::color(DS::Palette::Token::line));
    }
};

class ColumnSplitter final : public QSplitter
{
public:
    ColumnSplitter() : QSplitter(Qt::Horizontal)
    {
        setHandleWidth(1);
        setChildrenCollapsible(false);
        connect(&DS::Theme::instance(), &DS::Theme::appearanceChanged, this, [this] {
            if (QSplitterHandle* edge = handle(1))
                edge->update();
        });
    }

protected:
    QSplitterHandle* createHandle() override { return new ColumnHandle(orientation(), this); }
};

DS::DSEmptyState* placeholder(const QString& symbol, const QString& title, const QString& message,
                              const QString& name)
{
    auto* screen = new DS::DSEmptyState(symbol, title, message);
    screen->setObjectName(name);
    return screen;
}

} // namespace

RootView::RootView(AppState& state, QUndoStack* undoStack, TrashRunProbe trashRunning,
                   std::optional<Parts> parts, QWidget* parent)
    : QWidget(parent), m_state(&state), m_trashRunning(std::move(trashRunning))
{
    if (!parts)
        parts = standardParts(state);
    if (!m_trashRunning) {
        QPointer<AppState> watched(&state);
        m_trashRunning = [watched] { return watched && watched->cleanupModel().isTrashing(); };
    }
    setObjectName(QStringLiteral("rootView"));
    // The key store is asked before anything is built, so that a quick answer is in when the content
    // first appears and the window's first frame already shows the onboarding.
    state.askOnboarding();
    FlowModel& flow = state.flowModel();
    m_navigation = new NavigationModel(&flow, this);

    // The sidebar's rows belong to the root view, beside the navigation model they follow.
    m_sidebar = new SidebarView(new SidebarModel(&flow, m_navigation, this), undoStack);
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    connect(m_sidebar, &SidebarView::settingsRequested, this, [this] {
        if (m_state)
            m_state->setShowsSettings(true);
    });

    QPointer<AppState> owner(&state);
    const FolderReadingActions reading{&state.mailReadModel(),
                                       [owner] { return owner ? owner->flowContext() : FlowContext{}; },
                                       [owner] {
                                           if (owner)
                                               owner->setShowsReadSheet(true);
                                       }};
    m_toolbar = new MainToolBar(m_navigation, &flow, &state.preferences(), reading);

    m_flowScreen = new FlowWorkspaceView(&flow, &state.preferences(), undoStack, parts->flow);
    m_flowScreen->setObjectName(QStringLiteral("flowScreen"));
    // The clean-up screen and the assistant come with their own work; until then an empty state says
    // where the user is.
    const QString later =
        QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Cet écran arrive dans une prochaine version."));
    if (parts->makeCleanupScreen)
        m_cleanupScreen = parts->makeCleanupScreen(state);
    if (!m_cleanupScreen)
        m_cleanupScreen = placeholder(QStringLiteral("trash"),
                                      QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Nettoyage")), later,
                                      QStringLiteral("cleanupScreen"));
    if (parts->makeAssistantScreen)
        m_assistantScreen = parts->makeAssistantScreen(state);
    if (!m_assistantScreen)
        m_assistantScreen = placeholder(QStringLiteral("envelope"),
                                        QStringLiteral(QT_TRANSLATE_NOOP("Localizable", "Message Mail")),
                                        later, QStringLiteral("assistantScreen"));
    m_detail = new QStackedWidget;
    m_detail->setObjectName(QStringLiteral("rootDetail"));
    m_detail->addWidget(m_flowScreen);
    m_detail->addWidget(m_cleanupScreen);
    m_detail->addWidget(m_assistantScreen);

    auto* detailColumn = new QWidget;
    detailColumn->setObjectName(QStringLiteral("rootDetailColumn"));
    auto* detailLayout = new QVBoxLayout(detailColumn);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    detailLayout->setSpacing(0);
    detailLayout->addWidget(m_toolbar);
    detailLayout->addWidget(m_detail, 1);
    // The user drags the sidebar's edge between its minimum and maximum widths; a wider or narrower
    // window changes only the detail column.
    m_columns = new ColumnSplitter;
    m_columns->setObjectName(QStringLiteral("rootColumns"));
    m_columns->addWidget(m_sidebar);
    m_columns->addWidget(detailColumn);
    m_columns->setStretchFactor(0, 0);
    m_columns->setStretchFactor(1, 1);
    m_columns->setSizes({sidebarIdealWidth, 100000});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_columns);

    connect(m_navigation, &NavigationModel::destinationChanged, this, &RootView::destinationChanged);
    connect(m_navigation, &NavigationModel::sidebarShownChanged, this,
            [this] { m_sidebar->setVisible(m_navigation->sidebarShown()); });
    connect(flow.filters(), &FlowFilters::queueChanged, this, &RootView::titleChanged);
    connect(flow.filters(), &FlowFilters::natureFilterChanged, this, &RootView::titleChanged);
    // Every compose request switches to the assistant, also one that repeats the previous intent; an
    // intent stored before this view existed does nothing.
    connect(&state, &AppState::lastExtensionIntentChanged, this, [this] {
        if (m_state && m_state->lastExtensionIntent() == SharedConstants::Intent::composeAssistant)
            m_navigation->showAssistant();
    });

    bindSheet(parts->makeReadSheet, &AppState::showsReadSheet, &AppState::setShowsReadSheet,
              &AppState::showsReadSheetChanged);
    bindSheet(parts->makeSettingsSheet, &AppState::showsSettings, &AppState::setShowsSettings,
              &AppState::showsSettingsChanged);
    bindSheet(parts->makeOnboardingSheet, &AppState::showsOnboarding, &AppState::setShowsOnboarding,
              &AppState::showsOnboardingChanged);
}

DS::SheetBinding* RootView::bindSheet(SheetBuilder build, bool (AppState::*shows)() const,
                                      void (AppState::*setShows)(bool), void (AppState::*changed)())
{
    DS::SheetBinding::Setup setup;
    setup.wanted = [this, shows, hasBuilder = bool(build)] {
        return hasBuilder && m_state && (m_state->*shows)();
    };
    setup.build = [this, build = std::move(build)](QWidget* window) -> QDialog* {
        return m_state ? build(*m_state, window) : nullptr;
    };
    setup.lower = [this, setShows] {
        if (m_state)
            (m_state->*setShows)(false);
    };
    auto* binding = new DS::SheetBinding(this, std::move(setup));
    binding->watch(m_state.data(), changed);
    binding->sync();
    return binding;
}

RootView::~RootView() = default;

QString RootView::title() const
{
    return m_navigation->title();
}

void RootView::destinationChanged()
{
    const std::optional<Destination>& destination = m_navigation->destination();
    if (Destination::showsFlow(destination))
        m_detail->setCurrentWidget(m_flowScreen);
    else if (destination->kind() == Destination::Kind::cleanup)
        m_detail->setCurrentWidget(m_cleanupScreen);
    else
        m_detail->setCurrentWidget(m_assistantScreen);
    Q_EMIT titleChanged();
}

AppDelegate::Blocker RootView::blockerFor(TrashRunProbe trashRunning)
{
    return [probe = std::move(trashRunning)] { return probe && probe(); };
}

void RootView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_navigation->setContentWidth(event->size().width());
}

void RootView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A reopened main window is a new root view, so this runs each time the content comes on screen,
    // and never again when the window is only restored.
    if (!m_appeared) {
        m_appeared = true;
        appear();
    }
}

void RootView::appear()
{
    m_navigation->start();
    // At once when the key store has answered already; otherwise the window paints meanwhile.
    if (m_state)
        m_state->openOnboardingOrResume();
    // Replaces any blocker installed before; it outlives the window.
    AppDelegate::setTerminationBlocker(blockerFor(m_trashRunning));
}

} // namespace Corvelle
