// Where a new top-level window opens: wholly on the screen that holds the program's main window, with its
// decorations counted, since the window manager adds them around the client area that Qt places.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// The program's main window: the first shown top-level main window, or null.
QWidget* ProgramMainWindow();
// The free area of the screen that holds a window; the primary screen's without one.
QRect ScreenAreaOf(const QWidget* window);
// What the decorations add around a new window's client area: its own when the platform knows them
// before it shows, else those of a window already shown (the reference), else none.
QMargins DecorationMargins(QWidget* window, const QWidget* reference);
// The client rectangle whose frame (the client grown by the margins) comes as near to the frame asked for
// as lies wholly in the area: moved in, and shrunk where it is larger than the area.
QRect ClientRectInArea(const QRect& frame, const QMargins& margins, const QRect& area);
// Places a window that has not been shown yet so that its frame is the frame asked for, fitted to the area.
void PlaceNewWindow(QWidget* window, const QRect& frame, const QRect& area, const QWidget* reference);
