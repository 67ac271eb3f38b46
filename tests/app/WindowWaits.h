#pragma once

#include "Ofd_PictureLable.h"
#include "ofd_filedisplaywindow.h"

#include <QSignalSpy>
#include <QtTest>

// Waits until the controller is idle and the window has taken what it handed over.
inline bool WaitUntilIdle(ofd_filedisplaywindow* window)
{
    if (!QTest::qWaitFor([window] { return !window->document()->isBusy(); }, 60000))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// Waits until the window shows its first page and its neighbours are drawn.
inline bool WaitUntilShown(ofd_filedisplaywindow* window)
{
    QSignalSpy shown(window, &ofd_filedisplaywindow::documentShown);
    return (!window->pageLabels().isEmpty() || shown.wait(60000)) && WaitUntilIdle(window);
}

// Shows the window at the size the widget tests use and waits until its first pages are drawn.
inline bool ShowAndWait(ofd_filedisplaywindow& window)
{
    window.resize(1200, 700);
    window.show();
    return WaitUntilShown(&window);
}

// Waits until the page labels are those of a view of `ratio` and the current page is drawn.
inline bool WaitForView(ofd_filedisplaywindow* window, const QSize& firstPage)
{
    return QTest::qWaitFor(
               [&] {
                   const auto& labels = window->pageLabels();
                   return !labels.isEmpty() && labels[0]->size() == firstPage &&
                          !labels[window->currentPage() - 1]->pixmap().isNull();
               },
               60000) &&
           WaitUntilIdle(window);
}

