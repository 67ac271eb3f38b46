// cursor-width: the width in pixels of the mouse cursor the X display shows now (XFixes), so
// that a script can tell the stamping cursor from an ordinary one.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    std::printf("%d\n", cursor ? cursor->width : 0);
    if (cursor)
        XFree(cursor);
    XCloseDisplay(display);
    return 0;
}
