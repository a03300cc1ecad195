// The program: the application object's start-up, the event loop, and its exit.
#include "session_end.h"
#include "vardaapp.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    // Before any window: an end signal from here on saves and ends the program, at whatever moment.
    CatchSessionEndSignals();
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("qvauth"));
    theApp.SetCommandLine(argc, argv);
    if (!theApp.InitInstance()) {
        delete theApp.m_pMainWnd;
        theApp.m_pMainWnd = nullptr;
        return theApp.ExitInstance();
    }
    theApp.Run();
    theApp.m_pMainWnd = nullptr;
    return theApp.ExitInstance();
}
