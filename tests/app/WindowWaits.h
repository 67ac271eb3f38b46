#pragma once

#include "ofd_filedisplaywindow.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

// Whether page `index` (from 1) of the window shows a drawn image.
inline bool PageDrawn(const ofd_filedisplaywindow* window, int index)
{
    const Ofd_PictureLable* page = window->scrollArea()->page(index - 1);
    return page && page->hasImage();
}

// The size page `index` (from 1) is laid out at.
inline QSize PageSize(const ofd_filedisplaywindow* window, int index)
{
    return window->scrollArea()->pageLayout().pageSize(index - 1);
}

// Waits until the controller is idle and the window has taken what it handed over.
inline bool WaitUntilIdle(ofd_filedisplaywindow* window)
{
    if (!QTest::qWaitFor([window] { return !window->document()->isBusy(); }, 60000))
        return false;
    QCoreApplication::processEvents();
    return !window->document()->isBusy() || WaitUntilIdle(window);
}

// Waits until the window shows its first page and its neighbours are drawn.
inline bool WaitUntilShown(ofd_filedisplaywindow* window)
{
    QSignalSpy shown(window, &ofd_filedisplaywindow::documentShown);
    return (window->isShown() || shown.wait(60000)) && WaitUntilIdle(window);
}

// Shows the window at the size the widget tests use and waits until its first pages are drawn.
inline bool ShowAndWait(ofd_filedisplaywindow& window)
{
    window.resize(1200, 700);
    window.show();
    return WaitUntilShown(&window);
}

// Waits until the pages are laid out at the size `firstPage` and the current page is drawn.
inline bool WaitForView(ofd_filedisplaywindow* window, const QSize& firstPage)
{
    return QTest::qWaitFor(
               [&] { return PageSize(window, 1) == firstPage && PageDrawn(window, window->currentPage()); }, 60000)
        && WaitUntilIdle(window);
}

// Page `index` (from 1) as shown: its image, seals and marks; an empty page while nothing is
// held for it.
inline const Ofd_PictureLable& ShownPage(const ofd_filedisplaywindow* window, int index)
{
    static const Ofd_PictureLable kNothing;
    const Ofd_PictureLable* page = window->scrollArea()->page(index - 1);
    return page ? *page : kNothing;
}

// Scrolls seal `signature` of page `index` (from 1) into view and gives the view point of its
// middle; (−1, −1) when the page shows no such seal.
inline QPoint SealInView(ofd_filedisplaywindow* window, int index, int signature)
{
    for (const Seal_Info& seal : ShownPage(window, index).seals())
        if (seal.index == signature) {
            Ofd_ScrollArea* view = window->scrollArea();
            view->scrollToPage(index - 1, std::max(0, seal.y - 50));
            const QPointF middle = QRectF(seal.rect()).center() + view->pageLayout().pageRect(index - 1).topLeft();
            return (middle - view->origin()).toPoint();
        }
    return QPoint(-1, -1);
}
