// A top-level window whose native window someone else destroyed (a window manager's destroy, a tool that
// closes windows by their id): Qt keeps the widget as if it were shown, so the program would run on with
// nothing on the screen.
#pragma once

#include <functional>

class QObject;
class QWidget;

// Calls gone, from the event loop, once the native window of window is destroyed by anyone but Qt. The
// watch ends with the window. On a platform without native X windows nothing is ever reported.
void WatchNativeWindowGone(QWidget* window, std::function<void()> gone);
