// Posting window messages from headless code. The application installs a hook that delivers a post to the
// window behind the handle; with no hook installed a post does nothing.
#pragma once

#include "wintypes.h"

typedef bool (*PostMessageHook)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void SetPostMessageHook(PostMessageHook hook);
PostMessageHook GetPostMessageHook();
// Returns whether the hook accepted the message; false without a hook or without a window.
bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
