#pragma once

class QWidget;

namespace Corvelle {

class AppState;

// The settings panel's page "IA" over the application state's AI service and AI settings; the state
// must outlive the page. The caller owns the page.
QWidget* makeAISettingsPage(AppState& state);

} // namespace Corvelle
