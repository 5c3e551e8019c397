#include "Features/Shared/AlertSheet.h"

#include "Features/Shared/DSButton.h"
#include "Features/Shared/Fonts.h"
#include "Features/Shared/SheetHost.h"
#include "Features/Shared/Spacing.h"
#include "Features/Shared/TokenLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QVBoxLayout>

namespace Corvelle::DS {

AlertSheet::AlertSheet(const QString& message, const QString& informativeText, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("alertSheet"));
    setWindowTitle(message);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Space::xxl, Space::xxl, Space::xxl, Space::xl);
    layout->setSpacing(Space::m);
    m_message = label(message, Palette::Token::text, Font::strong(), LabelTrait::wraps, this);
    m_message->setObjectName(QStringLiteral("alertMessage"));
    layout->addWidget(m_message);
    m_informative = label(informativeText, Palette::Token::textSecondary, Font::body(), LabelTrait::wraps, this);
    m_informative->setObjectName(QStringLiteral("alertInformativeText"));
    m_informative->setVisible(!informativeText.isEmpty());
    layout->addWidget(m_informative);
    layout->addSpacing(Space::m);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new DSButton(tr("OK"), DSButtonStyle{DSButtonKind::primary}, this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
    setFixedWidth(sheetWidth);

    connect(m_ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

QWidget* AlertSheet::applicationWindow()
{
    const auto usable = [](QWidget* window) {
        return qobject_cast<QMainWindow*>(window) && window->isVisible() && !window->isMinimized();
    };
    if (QWidget* active = QApplication::activeWindow(); active && usable(active))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (usable(window))
            return window;
    }
    return nullptr;
}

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

void AlertSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_ok->setFocus(Qt::OtherFocusReason);
}

} // namespace Corvelle::DS
