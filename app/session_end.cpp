#include "session_end.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::function<void()> g_endSession;
int g_signalPipe[2] = {-1, -1};

// Only a write is safe in a signal handler; the GUI thread reads the byte and does the work. The
// interrupted code may be about to read errno (socket results are mapped from it), so it is kept.
void on_terminate(int) {
    const int savedErrno = errno;
    const char byte = 1;
    if (g_signalPipe[1] >= 0) {
        [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void end_session() {
    if (g_endSession) g_endSession();
}
} // namespace

void InstallSessionEndHandlers(std::function<void()> endSession) {
    g_endSession = std::move(endSession);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || g_signalPipe[0] >= 0) return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        end_session();
    });
    struct sigaction action {};
    action.sa_handler = on_terminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    // The logout: the settings are saved now, and nothing may ask the user.
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager&) { end_session(); });
}
