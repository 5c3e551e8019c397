#pragma once

#include <QStringList>
#include <QWidget>

namespace Corvelle::DS {

// A segmented picker: one segment per choice, the chosen one raised. A click or the arrow keys
// choose; choose() from the program emits nothing. No segment is chosen for an index of -1.
class SegmentedPicker final : public QWidget
{
    Q_OBJECT
public:
    SegmentedPicker(const QStringList& labels, QWidget* parent = nullptr);
    void choose(int index);
    QSize sizeHint() const override;

Q_SIGNALS:
    // The user chose a segment other than the current one.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect segmentRect(int index) const;
    void userChoose(int index);
    QStringList m_labels;
    int m_current = -1;
};

} // namespace Corvelle::DS
