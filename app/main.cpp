// The program: the application object's start-up, the event loop, and its exit.
#include "vardaapp.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("qvauth"));
    theApp.SetCommandLine(argc, argv);
    if (!theApp.InitInstance()) {
        delete theApp.m_pMainWnd;
        theApp.m_pMainWnd = nullptr;
        return theApp.ExitInstance();
    }
    QApplication::exec();
    theApp.m_pMainWnd = nullptr;
    return theApp.ExitInstance();
}
