// The program: the application object's start-up, the event loop, and its exit.
#include "gui_window_gone.h"
#include "session_end.h"
#include "vardaapp.h"

#include <QApplication>
#include <QWidget>

#include <csignal>

namespace {
void take_file_size_signal(int) {}
} // namespace

int main(int argc, char** argv) {
    // Before any window: an end signal from here on saves and ends the program, at whatever moment.
    CatchSessionEndSignals();
    // Under a file-size limit a write past it fails with EFBIG and is told like any failed write, instead of
    // the signal ending the program with the run's settings unsaved. Taken by a handler that does nothing
    // rather than ignored: an ignore would be handed on through exec to every program started from here (a
    // web link's browser, the desktop-database tools), a handler is reset there.
    struct sigaction fileSize {};
    fileSize.sa_handler = take_file_size_signal;
    sigemptyset(&fileSize.sa_mask);
    fileSize.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &fileSize, nullptr);
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("qvauth"));
    CancelDialogsWhoseWindowIsGone();
    theApp.SetCommandLine(argc, argv);
    if (!theApp.InitInstance()) {
        delete theApp.m_pMainWnd;
        theApp.m_pMainWnd = nullptr;
        const int status = theApp.StartFailureStatus();
        theApp.ExitInstance();
        return status;
    }
    theApp.Run();
    theApp.m_pMainWnd = nullptr;
    return theApp.ExitInstance();
}
