#pragma once

// Rendering checks: a control is laid out in a host window filled with the background token, shown
// offscreen, grabbed, and written to $CORVELLE_BINARY_DIR/ds-renders/ for a person to look at.

#include "Features/Shared/Palette.h"
#include "Features/Shared/Theme.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace DsRender {

using Corvelle::DS::Appearance;

inline QString appearanceName(Appearance a)
{
    return a == Appearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// The application's appearance set to `a` (the setting, not a forced window).
inline void setAppearance(Appearance a)
{
    Corvelle::DS::Theme::instance().setSetting(a == Appearance::dark
                                                   ? Corvelle::DS::AppearanceSetting::dark
                                                   : Corvelle::DS::AppearanceSetting::light);
}

// Where the renders go: $CORVELLE_BINARY_DIR/ds-renders (the working folder's when the variable is
// unset), created.
inline QString rendersFolder()
{
    const QString dir =
        qEnvironmentVariable("CORVELLE_BINARY_DIR", QDir::currentPath()) + QStringLiteral("/ds-renders");
    QDir().mkpath(dir);
    return dir;
}

// `top` composited over the opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    auto ch = [a](int t, int b) { return qRound(t * a + b * (1 - a)); };
    return QColor(ch(top.red(), bottom.red()), ch(top.green(), bottom.green()),
                  ch(top.blue(), bottom.blue()));
}

inline bool near(QRgb actual, const QColor& expected, int tolerance = 3)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance &&
           qAbs(qGreen(actual) - expected.green()) <= tolerance &&
           qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

inline QString describe(QRgb actual, const QColor& expected)
{
    return QStringLiteral("got %1, expected %2").arg(QColor(actual).name(), expected.name());
}

// A window in the background colour holding one control at its size hint (or a given width).
class Host
{
public:
    Host(QWidget* control, Appearance appearance, int width = -1) : m_window(std::make_unique<QWidget>())
    {
        setAppearance(appearance);
        m_window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(control, 0, Qt::AlignLeft | Qt::AlignTop);
        if (width > 0)
            control->setFixedWidth(width);
        m_control = control;
        // Keep the pointer off the window so no control starts out hovered.
        QCursor::setPos(QPoint(0, 0));
        m_window->move(400, 400);
        m_window->show();
        m_ok = QTest::qWaitForWindowExposed(m_window.get());
        // An aligned item gets its size hint; wrapping content needs its height for the given width.
        if (control->hasHeightForWidth() && control->minimumHeight() != control->maximumHeight()) {
            control->setFixedHeight(control->heightForWidth(control->width()));
            m_window->layout()->activate();
        }
    }
    bool ok() const { return m_ok; }
    // Keyboard focus needs the window to be the active one.
    bool activate() const
    {
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }
    QWidget* window() const { return m_window.get(); }

    // The control as drawn over the window's background.
    QImage grab(const QString& name, Appearance appearance) const
    {
        const QImage image =
            m_window->grab(m_control->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
        image.save(rendersFolder() + QLatin1Char('/') + name + QLatin1Char('-') + appearanceName(appearance) +
                   QStringLiteral(".png"));
        return image;
    }

private:
    std::unique_ptr<QWidget> m_window;
    QWidget* m_control = nullptr;
    bool m_ok = false;
};

} // namespace DsRender
