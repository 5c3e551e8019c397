#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

class QPropertyAnimation;
class QWidget;

namespace Corvelle::DS {

class DSNotice;

// Floats one DSNotice over the bottom centre of a screen: as wide as the screen allows up to the
// notice's own maximum, `bottomMargin` above the bottom edge, kept in place when the screen is resized.
// A new notice comes up from the bottom edge; the one it replaces, or a cleared one, leaves downwards,
// whatever the desktop's wish for less motion. While the screen is hidden nothing slides and the old
// notice is deleted later, since it may be the one whose close button is being handled.
class NoticeHost : public QObject
{
    Q_OBJECT
public:
    explicit NoticeHost(QWidget* screen, int bottomMargin = 16);

    int bottomMargin() const { return m_bottomMargin; }
    // Moves the notice to its new place; one still coming up goes on to the new place.
    void setBottomMargin(int margin);

    // Replaces the notice shown by a new one; `dismiss` runs from its close button.
    DSNotice* show(const QString& text, bool isError, std::function<void()> dismiss,
                   const QString& objectName);
    void clear();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the notice stands once in place.
    QRect noticeGeometry() const;
    void place();

    QWidget* m_screen;
    int m_bottomMargin;
    QPointer<DSNotice> m_notice;
    QPointer<QPropertyAnimation> m_enter;
};

} // namespace Corvelle::DS
