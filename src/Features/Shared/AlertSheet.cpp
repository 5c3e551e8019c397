/*
 * Builds a message sheet with a single OK button and decides how it opens. Mouse and keyboard both
 * end in the button's clicked signal, which accepts the dialog. applicationWindow() may return
 * null, and present() takes that as the request for a stand-alone window.
 */
#include "Features/Shared/AlertSheet.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/TokenLabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>

namespace Corvelle::DS {

AlertSheet::AlertSheet(const QString& message, const QString& informativeText, QWidget* parent)
    : MessageSheet(message, informativeText, parent)
{
    setObjectName(QStringLiteral("alertSheet"));
    headlineLabel()->setObjectName(QStringLiteral("alertMessage"));
    textLabel()->setObjectName(QStringLiteral("alertInformativeText"));

    m_ok = new DSButton(tr("OK"), DSButtonStyle{DSButtonKind::primary}, this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    addButton(m_ok);
    setFirstFocus(m_ok);

    connect(m_ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

void AlertSheet::keyPressEvent(QKeyEvent* event)
{
    // Return, or Enter on the keypad, without Ctrl, Alt or Meta: the key the desktop's alert answers.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad arrives with KeypadModifier set, so that flag is masked out along with
    // Shift; any other modifier left over sends the key to the base class.
    const Qt::KeyboardModifiers other = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (enter && other == Qt::NoModifier && m_ok->isEnabled()) {
        event->accept();
        m_ok->click();
        return;
    }
    MessageSheet::keyPressEvent(event);
}

QWidget* AlertSheet::applicationWindow()
{
    const auto usable = [](QWidget* window) {
        return qobject_cast<QMainWindow*>(window) && window->isVisible() && !window->isMinimized();
    };
    // The active window can be a dialog or another window that is no main window, in which case
    // the search goes on through the top-level windows.
    if (QWidget* active = QApplication::activeWindow(); active && usable(active))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (usable(window))
            return window;
    }
    return nullptr;
}

// A null result does not by itself mean failure: it is returned for a null sheet, but also after
// the sheet was shown as its own window.
SheetHost* AlertSheet::present(AlertSheet* sheet, QWidget* window)
{
    if (!sheet)
        return nullptr;
    if (window)
        return SheetHost::present(sheet, window);
    // show(), not open(): open() would make it modal to its (missing) parent window only.
    sheet->setWindowModality(Qt::ApplicationModal);
    sheet->show();
    return nullptr;
}

} // namespace Corvelle::DS
