#pragma once

#include "Features/Shared/DSButton.h"

#include <QWidget>
#include <optional>

class QMenu;

namespace Corvelle::DS {

// A button showing only a symbol, in the icon kind; its title (looked up in the "Localizable"
// table) is its tooltip and accessibility label. Connect to clicked() for the action.
class DSIconButton : public DSButton
{
    Q_OBJECT
public:
    DSIconButton(const QString& title, const QString& systemImage, bool isSmall, QWidget* parent = nullptr);
};

// A pull-down menu drawn as a DS button of the given kind and size. With iconOnly it shows the
// symbol alone ("ellipsis" when none is given) and no menu arrow; otherwise symbol and title, or the
// title alone, followed by the arrow. The title is also its tooltip and accessibility label.
class DSMenuButton : public DSButton
{
    Q_OBJECT
public:
    DSMenuButton(const QString& title, const std::optional<QString>& systemImage, DSButtonKind kind,
                 bool isSmall, bool iconOnly, QWidget* parent = nullptr);
    // The menu's items; add actions to it. Owned by the button. A click opens it without blocking.
    QMenu* menu() const { return m_menu; }

private:
    void showMenu();

    QMenu* m_menu = nullptr;
};

// Content colour of the pill look: text, or textTertiary when disabled (the fill stays lineStrong).
Palette::Token pillContentToken(bool enabled);

// "Choisir le " followed by what the chevron menu chooses.
QString chooseMenuText(const QString& menuTitle);

// A main action joined to a chevron that opens a menu of alternatives. The split look is two primary
// segments 1 px apart (24 or 28 px high); the pill look is one lineStrong piece 28 px high whose
// content turns textTertiary when disabled. Disable it with setEnabled(false).
class DSSplitButton : public QWidget
{
    Q_OBJECT
public:
    DSSplitButton(const QString& title, const QString& systemImage, bool isSmall, bool isPill,
                  const QString& menuTitle, QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    QAbstractButton* menuButton() const { return m_chevron; }
    // The pill look shows its title alone; a screen whose pill names its symbol shows it before the
    // title, in the content colour (no effect on the split look, which always shows it).
    void setPillShowsSymbol(bool shows);

Q_SIGNALS:
    // The main action.
    void triggered();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Opens the menu under the chevron without blocking (what a click on the chevron does).
    void showMenu();

    bool m_isPill = false;
    QString m_systemImage;
    QMenu* m_menu = nullptr;
    QAbstractButton* m_main = nullptr;
    QAbstractButton* m_chevron = nullptr;
};

} // namespace Corvelle::DS
