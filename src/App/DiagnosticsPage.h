#pragma once

class QWidget;

namespace Corvelle {

class AppState;

// The settings panel's diagnostics page: the Mail automation test tool over the application's Mail
// and clean-up services. Built anew each time its pane is chosen; the state must outlive it.
QWidget* makeDiagnosticsPage(AppState& state);

} // namespace Corvelle
