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

// From here on, a shown dialog whose native window is destroyed by anyone but Qt ends as at Cancel, and the
// program goes on: its modal loop would otherwise keep every other window from input with nothing of the
// dialog left on the screen. Called once, with the application object made.
void CancelDialogsWhoseWindowIsGone();
