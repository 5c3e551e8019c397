/*
 * Keeps its pages in one vertical layout and hides those not current, so the layout measures just
 * the visible one. m_current stays null until the first page is added.
 */
#include "Features/Shared/PageStack.h"

#include <QApplication>
#include <QVBoxLayout>

namespace Corvelle::DS {

PageStack::PageStack(QWidget* parent) : QWidget(parent), m_pages(new QVBoxLayout(this))
{
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setSpacing(0);
}

void PageStack::addPage(QWidget* page)
{
    m_pages->addWidget(page);
    // A hidden page takes no room in the layout.
    page->setVisible(!m_current);
    if (!m_current)
        m_current = page;
}

void PageStack::setCurrentPage(QWidget* page)
{
    if (page == m_current || m_pages->indexOf(page) < 0)
        return;
    QWidget* left = m_current;
    // Looked up before any page is hidden, since hiding the page that holds the focus makes Qt
    // move it.
    QWidget* focus = QApplication::focusWidget();
    const bool focusWasOnLeft = focus && left && left->isAncestorOf(focus);
    m_current = page;
    page->setVisible(true);
    if (focusWasOnLeft) {
        // Goes once round the focus chain; when no control on the page qualifies, the loop ends
        // back at the page.
        for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) &&
                w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    if (left)
        left->setVisible(false);
}

} // namespace Corvelle::DS
