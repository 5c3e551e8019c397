#pragma once

// Pixel checks shared by the controls' render tests: token colours of one appearance, a hover sent
// without moving the pointer, and the two appearances as a data table.

#include "Features/Shared/Palette.h"
#include "RenderSupport.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

namespace DsRender {

inline QColor token(Corvelle::DS::Palette::Token t, Appearance a)
{
    return Corvelle::DS::Palette::resolve(t, a);
}

// `t` drawn over the window's background.
inline QColor onBackground(Corvelle::DS::Palette::Token t, Appearance a)
{
    return over(token(t, a), token(Corvelle::DS::Palette::Token::background, a));
}

inline void hover(QWidget* w)
{
    QEnterEvent enter(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(w, &enter);
}

inline void addAppearances()
{
    QTest::addColumn<Appearance>("appearance");
    QTest::addRow("light") << Appearance::light;
    QTest::addRow("dark") << Appearance::dark;
}

} // namespace DsRender

#define VERIFY_PIXEL(image, x, y, expected)                                                                  \
    QVERIFY2(DsRender::near((image).pixel((x), (y)), (expected)),                                            \
             qPrintable(DsRender::describe((image).pixel((x), (y)), (expected))))
