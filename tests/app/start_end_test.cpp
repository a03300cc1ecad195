// An end in the first moments of a run, while the splash shows: as an end signal is acted on, as the session
// manager's Die arrives (a Quit event sent to the application), as the session manager asks for the data.
#include "shell_fixture.h"

#include "about_dialog.h"

#include <QMdiArea>
#include <QSessionManager>
#include <QTcpServer>
#include <QTimer>

#include <string>

namespace {

std::string read_text(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

enum class End { Signal, Die, DataAsked };
enum class When { AsItShows, WhileItShows };

// Each end at each moment of the splash, with default connections to open after it: the splash goes at once
// (its loop is not left running for good, nor entered after the end), start-up opens no session, and the
// run closes the frame with its saves. The data asked for ends nothing: start-up goes on after the splash's
// 1.5 seconds, and the program runs.
TEST_F(ShellTest, AnEndWhileTheSplashShowsEndsTheSplashAndTheRun) {
    const struct {
        End end;
        When when;
        const char* name;
    } cases[] = {
        {End::Signal, When::AsItShows, "an end signal acted on as the splash shows"},
        {End::Signal, When::WhileItShows, "an end signal while the splash shows"},
        {End::Die, When::AsItShows, "the session manager's Die as the splash shows"},
        {End::Die, When::WhileItShows, "the session manager's Die while the splash shows"},
        {End::DataAsked, When::AsItShows, "the data asked for as the splash shows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(Profile()));
        SetProfile("Display", "SplashScreen", "1");
        // A host that takes the connection of a session opened, and says nothing.
        QTcpServer host;
        ASSERT_TRUE(host.listen(QHostAddress::LocalHost));
        const std::string connection = "127.0.0.1;" + std::to_string(host.serverPort()) + ";3270;;";
        SetProfile("Default Connections", "UserConnect001", connection.c_str());
        const auto end = [&] {
            if (c.end == End::Signal) {
                // What the end signal's handler on the GUI thread does.
                theApp.EndSession();
            } else if (c.end == End::Die) {
                // As Qt answers the session manager's Die.
                QEvent quit(QEvent::Quit);
                QCoreApplication::sendEvent(qApp, &quit);
            } else if (auto* manager = qApp->findChild<QSessionManager*>()) {
                emit qApp->commitDataRequest(*manager);
            }
        };
        theApp.m_onStartupStep = [&](int step) {
            if (step != 19) return;
            // Showing the splash runs the events posted before it, before the splash's own loop exists.
            if (c.when == When::AsItShows)
                QMetaObject::invokeMethod(qApp, end, Qt::QueuedConnection);
            else
                QTimer::singleShot(200, qApp, end);
        };
        // A splash that nothing ends would hold the test for good.
        bool heldUp = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            heldUp = true;
            QCoreApplication::exit(1);
        });
        watchdog.start(15000);
        ASSERT_TRUE(Start());
        watchdog.stop();
        theApp.m_onStartupStep = nullptr;
        EXPECT_FALSE(heldUp) << "the splash's loop ran on after the end";
        ASSERT_TRUE(theApp.m_dlgSplash);
        EXPECT_FALSE(theApp.m_dlgSplash->isVisible());
        QPointer<CMainFrame> frame = Frame();
        ASSERT_TRUE(frame);

        if (c.end == End::DataAsked) {
            EXPECT_FALSE(theApp.EndRequested()) << "the request for the data ended the program";
            EXPECT_NE(read_text(Profile()).find("WindowPos="), std::string::npos) << "the settings saved";
            EXPECT_TRUE(frame->isVisible());
            EXPECT_TRUE(WaitUntil([&] { return host.hasPendingConnections(); })) << "the session opened";
            CloseAsUser();
            continue;
        }
        ASSERT_TRUE(theApp.EndRequested())
            << "start-up did not hear of the end; the run would go on without it";
        EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty()) << "a session opened after the end";
        EXPECT_TRUE(boxes.empty());
        ProcessEventsFor(100);
        EXPECT_FALSE(host.hasPendingConnections()) << "a session connected after the end";
        QFile::remove(QString::fromStdString(Profile()));
        theApp.Run();
        EXPECT_TRUE(frame.isNull()) << "the run's end closed the frame";
        EXPECT_NE(read_text(Profile()).find("WindowPos="), std::string::npos) << "the close saved";
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
    }
}

} // namespace
