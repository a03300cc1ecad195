// The program: the application object's start-up, the event loop, and its exit.
#include "session_end.h"
#include "vardaapp.h"

#include <QApplication>
#include <QWidget>

#include <csignal>

int main(int argc, char** argv) {
    // Before any window: an end signal from here on saves and ends the program, at whatever moment.
    CatchSessionEndSignals();
    // Under a file-size limit a write past it fails with EFBIG and is told like any failed write, instead of
    // the signal ending the program with the run's settings unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("qvauth"));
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
