#pragma once

#include <QWidget>

class QVBoxLayout;

namespace Corvelle::DS {

// Pages of which one shows at a time, for a block of a screen that has a page per state. Unlike a
// QStackedWidget it takes the size of the page it shows (its height for the width offered included),
// not that of its largest page, so that switching pages lays the screen out as if the page shown were
// there alone.
class PageStack : public QWidget
{
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    // Adds a page; the first one added is shown until another is chosen.
    void addPage(QWidget* page);
    QWidget* currentPage() const { return m_current; }
    // Shows `page`, one of the pages added. Focus on the page left moves to the first control of the
    // page shown, as a keyboard user expects after a button that changes the page.
    void setCurrentPage(QWidget* page);

private:
    QVBoxLayout* m_pages = nullptr;
    QWidget* m_current = nullptr;
};

} // namespace Corvelle::DS
