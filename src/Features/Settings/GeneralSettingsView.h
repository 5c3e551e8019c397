#pragma once

#include "Features/Settings/GeneralSettingsModel.h"

#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace Corvelle {

class SettingsPage;
class SettingsRow;
namespace DS {
class DSButton;
class SegmentedPicker;
class SwitchButton;
class TokenLabel;
} // namespace DS

// The general pane of the settings panel: appearance, interface language (with the relaunch row while
// the chosen language is not the one on screen), the daily analysis limit and today's count, the
// update options and the favourite Mail folders. Every control writes at once through the model;
// the controls emit only on the user's own actions, so filling them never writes anything back.
// Main thread only; the model, handed in by whoever opens the page, must outlive it.
class GeneralSettingsView final : public QWidget
{
    Q_OBJECT

public:
    explicit GeneralSettingsView(GeneralSettingsModel* model, QWidget* parent = nullptr);

private:
    void buildAppearance(QVBoxLayout* column);
    void buildLanguage(QVBoxLayout* column);
    void buildAnalysis(QVBoxLayout* column);
    void buildUpdates(QVBoxLayout* column);
    void buildFavorites(QVBoxLayout* column);
    void connectPreferences();

    void showAppearance();
    void showLanguage();
    void showLimit();
    void showFavorites();

    GeneralSettingsModel* m_model = nullptr;
    SettingsPage* m_page = nullptr;
    DS::SegmentedPicker* m_appearance = nullptr;
    QComboBox* m_language = nullptr;
    SettingsRow* m_relaunchRow = nullptr;
    DS::TokenLabel* m_limit = nullptr;
    DS::DSButton* m_decrease = nullptr;
    DS::DSButton* m_increase = nullptr;
    DS::SwitchButton* m_switch = nullptr;
    QWidget* m_favorites = nullptr;
    QVBoxLayout* m_favoritesLayout = nullptr;
};

} // namespace Corvelle
