#include "session_end.h"

#include "file_lock.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::function<void()> g_endSession;
std::function<void()> g_commitData;
std::function<bool()> g_quitEnds;
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_signalled = 0;
// The desktop session ends (the session manager's Die), or its data is being saved: read by a lock wait on
// any thread.
std::atomic<bool> g_desktopSessionEnds{false};
std::atomic<bool> g_savingForSession{false};
bool g_handlersInstalled = false;

// Only a write and a flag are safe in a signal handler; the GUI thread reads the byte and does the work.
// The interrupted code may be about to read errno (socket results are mapped from it), so it is kept.
void on_end_signal(int) {
    const int savedErrno = errno;
    g_signalled = 1;
    const char byte = 1;
    if (g_signalPipe[1] >= 0) {
        [[maybe_unused]] ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    }
    errno = savedErrno;
}

void drain_pipe() {
    char bytes[16];
    while (g_signalPipe[0] >= 0 && ::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

void end_session() {
    if (g_endSession) g_endSession();
}

// A lock wait holds up the end of the program, which is due within seconds of a signal and of a logout.
bool lock_wait_ends() {
    return g_signalled != 0 || g_desktopSessionEnds.load() || g_savingForSession.load();
}

// The session manager's Die reaches the program as a Quit event, sent from whatever loop runs, a nested
// one of start-up too: while the program runs it is an end like an end signal, not Qt's own handling, which
// closes the windows and ends the loop that runs but leaves the process to go on.
class QuitCatcher : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Quit || watched != QCoreApplication::instance() || !g_quitEnds ||
            !g_quitEnds())
            return false;
        g_desktopSessionEnds = true;
        end_session();
        return true;
    }
};

// The answer that changes nothing: No to a question, otherwise the box's own escape, else a plain close.
void dismiss(QWidget* window) {
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        if (QAbstractButton* no = box->button(QMessageBox::No)) {
            no->click();
            return;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

class ModalDismisser : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            // Once its own loop runs, so that the loop is the one that ends.
            if (dialog && dialog->isWindow() && dialog->isModal())
                QMetaObject::invokeMethod(
                    dialog, [dialog] { dismiss(dialog); }, Qt::QueuedConnection);
        }
        return false;
    }
};
} // namespace

void CatchSessionEndSignals() {
    if (g_signalPipe[0] >= 0) return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return;
    }
    // A save that waits for another copy's lock goes on at once when the program is to end: the end
    // comes within seconds, not after the wait.
    SetLockWaitEnd(lock_wait_ends);
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal the caller set to be ignored stays ignored: nohup's SIGHUP at the terminal's close, a
        // script's Ctrl-C for a copy it started in the background.
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
            current.sa_handler == SIG_IGN)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

bool SessionEndSignalled() {
    return g_signalled != 0;
}

void ResetSessionEndSignal() {
    drain_pipe();
    g_signalled = 0;
    g_desktopSessionEnds = false;
}

void InstallSessionEndHandlers(std::function<void()> endSession, std::function<void()> commitData,
                               std::function<bool()> quitEnds) {
    g_endSession = std::move(endSession);
    g_commitData = std::move(commitData);
    g_quitEnds = std::move(quitEnds);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    CatchSessionEndSignals();
    if (!app || g_handlersInstalled || g_signalPipe[0] < 0) return;
    g_handlersInstalled = true;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        drain_pipe();
        end_session();
    });
    // Asked at a logout and at a checkpoint alike (the request does not say which): the settings are saved
    // now, nothing asks the user and no lock is waited for, and the program goes on. A logout ends it with
    // the Die that follows; a cancelled one leaves it running.
    QObject::connect(app, &QGuiApplication::commitDataRequest, app, [](QSessionManager&) {
        g_savingForSession = true;
        if (g_commitData) g_commitData();
        g_savingForSession = false;
    });
    app->installEventFilter(new QuitCatcher(app));
}

void DismissModalWindows() {
    // Dismissing the top one uncovers the one below; a window that stays up ends the round.
    for (int round = 0; round < 16; ++round) {
        QWidget* window = QApplication::activePopupWidget();
        if (!window) window = QApplication::activeModalWidget();
        if (!window || !window->isVisible()) return;
        dismiss(window);
        if (window == QApplication::activePopupWidget() || window == QApplication::activeModalWidget())
            return;
    }
}

QObject* NewModalDismisser(QObject* parent) {
    return new ModalDismisser(parent);
}
