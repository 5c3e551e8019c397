#pragma once

#include "Features/Settings/GeneralSettingsModel.h"

#include <QAbstractButton>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace Corvelle {

class SettingsPage;
class SettingsRow;
namespace DS {
class DSButton;
class TokenLabel;
} // namespace DS

// A segmented picker: one segment per choice, the chosen one raised. A click or the arrow keys
// choose; choose() from the program emits nothing. No segment is chosen for an index of -1.
class SegmentedPicker final : public QWidget
{
    Q_OBJECT
public:
    SegmentedPicker(const QStringList& labels, QWidget* parent = nullptr);
    int currentIndex() const { return m_current; }
    void choose(int index);
    QStringList labels() const { return m_labels; }
    QRect segmentRect(int index) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The user chose a segment other than the current one.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void userChoose(int index);
    QStringList m_labels;
    int m_current = -1;
};

// A switch-style toggle: a checkable button drawn as a track with a knob, accent when on.
class SwitchButton final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(34, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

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

    GeneralSettingsModel* model() const { return m_model; }
    SettingsPage* page() const { return m_page; }
    SettingsRow* relaunchRow() const { return m_relaunchRow; }

private:
    void showAppearance();
    void showLanguage();
    void showLimit();
    void showFavorites();

    GeneralSettingsModel* m_model = nullptr;
    SettingsPage* m_page = nullptr;
    SegmentedPicker* m_appearance = nullptr;
    QComboBox* m_language = nullptr;
    SettingsRow* m_relaunchRow = nullptr;
    DS::TokenLabel* m_limit = nullptr;
    DS::DSButton* m_decrease = nullptr;
    DS::DSButton* m_increase = nullptr;
    SwitchButton* m_switch = nullptr;
    QWidget* m_favorites = nullptr;
    QVBoxLayout* m_favoritesLayout = nullptr;
};

} // namespace Corvelle
