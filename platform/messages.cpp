/*
 * Keeps the post hook in an atomic, so threads may set and read it while posts forward to whatever
 * hook is current.
 */
#include "messages.h"

#include <atomic>

namespace {
std::atomic<PostMessageHook> g_postHook{nullptr};
}

void SetPostMessageHook(PostMessageHook hook) {
    g_postHook.store(hook);
}
PostMessageHook GetPostMessageHook() {
    return g_postHook.load();
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageHook hook = g_postHook.load();
    if (!hook || !window) return false;
    return hook(window, message, wParam, lParam);
}
