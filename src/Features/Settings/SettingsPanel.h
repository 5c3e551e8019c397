#pragma once

#include "Features/Settings/SettingsPaneModel.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QListView;

namespace Corvelle {

class ChromeSymbolButton;

// The settings panel: a 900 × 640 frame (less in a window without room for it, sizeWithin()) with the
// title bar ("Paramètres" and the close button), the pane list on the left (230 px) and the chosen
// pane's page filling the rest. It opens on
// "Général". Pages are built by `Pages` (the composition root wires the application's own) each time
// their pane is chosen, and destroyed when another is; a pane without a builder shows an empty page.
// The close button and the Escape key (unless a control of the page takes it first) ask to close;
// the panel saves nothing. Main thread only; its SettingsPaneModel, handed in by whoever opens the
// panel, must outlive it.
class SettingsPanel final : public QWidget
{
    Q_OBJECT

public:
    using PageBuilder = std::function<QWidget*()>;
    struct Pages
    {
        PageBuilder general;
        PageBuilder ai;
        PageBuilder diagnostics;
        PageBuilder admin;
        PageBuilder about;
    };

    // The close button is named settingsCloseButton; the page shown is the one not hidden in
    // settingsPageArea (the one it replaces is hidden until it goes).
    SettingsPanel(SettingsPaneModel* model, Pages pages, QWidget* parent = nullptr);

    static QSize preferredSize() { return QSize(900, 640); }
    // The panel's size over a window of `window` (none: the preferred size): the preferred size,
    // within the room the sheet host leaves around a sheet.
    static QSize sizeWithin(QSize window);

    // The list of panes (settingsPaneList), over the pane model.
    QListView* paneList() const { return m_list; }

Q_SIGNALS:
    // The close button or Escape: the application state's settings flag goes false.
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showPane();

    Pages m_pages;
    SettingsPaneModel* m_model = nullptr;
    QListView* m_list = nullptr;
    ChromeSymbolButton* m_close = nullptr;
    QWidget* m_pageArea = nullptr;
    QPointer<QWidget> m_page;
};

} // namespace Corvelle
