#pragma once

class QWidget;

namespace Corvelle {

class AppState;

// The settings panel's "Administration" page over the application state (the state must outlive it).
QWidget* makeAdminPage(AppState& state);

} // namespace Corvelle
