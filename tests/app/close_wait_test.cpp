// The close behind another copy that keeps the profile's lock: what the user sees during the wait, the end
// of the desktop session during it, and an exit that comes from within the run (the display went away).
#include "shell_fixture.h"

#include "captured_diagnostics.h"
#include "child_process.h"
#include "file_lock.h"
#include "resources.h"
#include "trq_status_bar.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string read_text(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// What the window shows at each lock wait's start and end, taken after the program's own notice.
struct WaitSeen {
    bool waiting = false;
    QString statusText;
    bool busyCursor = false;
    bool menuShown = false;
};

struct SeenWaits {
    static LockWaitNotice& Program() {
        static LockWaitNotice program = nullptr;
        return program;
    }
    static std::vector<WaitSeen>& Seen() {
        static std::vector<WaitSeen> seen;
        return seen;
    }
    static QPointer<QMenu>& Menu() {
        static QPointer<QMenu> menu;
        return menu;
    }
    static void Notice(bool waiting) {
        if (Program()) Program()(waiting);
        WaitSeen seen;
        seen.waiting = waiting;
        if (CMainFrame* frame = theApp.MainFrame()) seen.statusText = frame->m_wndStatusBar->GetPaneText(0);
        const QCursor* cursor = QApplication::overrideCursor();
        seen.busyCursor = cursor && cursor->shape() == Qt::WaitCursor;
        seen.menuShown = (Menu() && Menu()->isVisible()) || QApplication::activePopupWidget();
        Seen().push_back(seen);
    }

    SeenWaits() {
        Seen().clear();
        Program() = SetLockWaitNotice(Notice);
    }
    ~SeenWaits() { SetLockWaitNotice(Program()); }
};

std::string profile_folder(const std::string& profile) {
    return profile.substr(0, profile.rfind('/'));
}

// The File menu of the frame's menu bar, open as a click on it leaves it.
QMenu* open_file_menu(CMainFrame* frame) {
    QMenuBar* bar = frame->MenuBarFor(IDR_MAINFRAME);
    if (!bar || bar->actions().isEmpty()) return nullptr;
    QAction* file = bar->actions().front();
    bar->setActiveAction(file);
    WaitUntil([&] { return file->menu() && file->menu()->isVisible(); });
    return file->menu() && file->menu()->isVisible() ? file->menu() : nullptr;
}

// A close that waits for another copy's writes: the menu it came from, or one left open, is closed before
// the wait, and meanwhile the status bar says what the program waits for under a busy cursor. Once the
// copy is done, the close goes on with the lock and the cursor is as before.
TEST_F(ShellTest, ACloseThatWaitsForAnotherCopySaysSoWithNoMenuOverIt) {
    enum class How { FileExit, WindowManagerCloseWithTheMenuOpen };
    const struct {
        How how;
        const char* name;
    } cases[] = {
        {How::FileExit, "File > Exit"},
        {How::WindowManagerCloseWithTheMenuOpen, "the window manager's close while the File menu shows"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        QPointer<CMainFrame> frame = Frame();
        QMenu* menu = open_file_menu(frame);
        ASSERT_TRUE(menu);
        SeenWaits waits;
        SeenWaits::Menu() = menu;
        {
            // Two seconds of writes, then the lock is free.
            RewritingCopy writer(profile_folder(Profile()), Profile(), read_text(Profile()), 20);
            CapturedDiagnostics diagnostics;
            if (c.how == How::FileExit) {
                // "E&xit", as typed in the open menu.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
                QCoreApplication::sendEvent(menu, &press);
            } else {
                frame->close();
            }
            ASSERT_TRUE(WaitUntil([&] { return frame.isNull(); })) << "the frame closed";
            EXPECT_FALSE(diagnostics.Holds("without its lock")) << "the close waited for the copy";
        }
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
        ASSERT_GE(SeenWaits::Seen().size(), 2u) << "the close waited";
        const WaitSeen& during = SeenWaits::Seen()[0];
        const WaitSeen& after = SeenWaits::Seen()[1];
        EXPECT_TRUE(during.waiting);
        EXPECT_EQ(during.statusText.toStdString(),
                  "Waiting for another copy of the program to finish writing the settings...");
        EXPECT_TRUE(during.busyCursor);
        EXPECT_FALSE(during.menuShown) << "the menu stayed over the waiting window";
        EXPECT_FALSE(after.waiting);
        EXPECT_EQ(after.statusText.toStdString(), "Ready");
        EXPECT_FALSE(after.busyCursor);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// The session manager's request for the data, which a logout and a checkpoint send alike, at each moment of
// a run: the program goes on, asking nothing. Once the settings are read it saves them, and another copy
// that keeps writing the profile holds that save up no more than an end signal's (waited for, the save
// would have got the lock when the copy was done and said nothing); before they are read there is nothing
// to save, and the profile is left as it is.
TEST_F(ShellTest, TheSessionManagersRequestForTheDataSavesAndTheProgramGoesOn) {
    enum class Moment { BeforeTheSettingsAreRead, InTheRunningProgram };
    const struct {
        Moment moment;
        bool anotherCopyWrites;
        const char* name;
    } cases[] = {
        {Moment::BeforeTheSettingsAreRead, false, "before the settings are read"},
        {Moment::InTheRunningProgram, false, "in the running program"},
        {Moment::InTheRunningProgram, true, "in the running program, another copy writing the profile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QString::fromStdString(Profile()));
        SetProfile("Display", "SplashScreen", "0");
        const std::string before = read_text(Profile());
        auto* manager = qApp->findChild<QSessionManager*>();
        ASSERT_TRUE(manager);
        std::string savedThen;
        const auto ask = [&] {
            emit qApp->commitDataRequest(*manager);
            savedThen = read_text(Profile());
        };
        theApp.m_onStartupStep = [&](int step) {
            if (c.moment == Moment::BeforeTheSettingsAreRead && step == 11) ask();
        };
        ASSERT_TRUE(Start());
        theApp.m_onStartupStep = nullptr;
        QPointer<CMainFrame> frame = Frame();
        SeenWaits waits;
        {
            std::unique_ptr<RewritingCopy> writer;
            if (c.anotherCopyWrites)
                // Half a minute of writes.
                writer = std::make_unique<RewritingCopy>(profile_folder(Profile()), Profile(), before, 300);
            CapturedDiagnostics diagnostics;
            if (c.moment == Moment::InTheRunningProgram) ask();
            ProcessEventsFor(100);
            EXPECT_TRUE(frame) << "the program ended";
            EXPECT_FALSE(theApp.EndRequested());
            EXPECT_EQ(diagnostics.Count("is written without its lock"), c.anotherCopyWrites ? 1 : 0);
        }
        if (c.moment == Moment::BeforeTheSettingsAreRead)
            EXPECT_EQ(savedThen, before) << "the defaults were saved over the settings";
        else if (!c.anotherCopyWrites)
            EXPECT_NE(savedThen.find("WindowPos="), std::string::npos) << "the settings were not saved";
        EXPECT_TRUE(SeenWaits::Seen().empty()) << "a save waited";
        EXPECT_TRUE(boxes.empty());
        // The program ends as ever, saving as it closes.
        QFile::remove(QString::fromStdString(Profile()));
        CloseAsUser();
        EXPECT_NE(read_text(Profile()).find("WindowPos="), std::string::npos);
    }
}

// Qt ends the program with exit(1) from within the run when the X server goes away. The application
// object's destructor then runs after Qt's own statics are gone: it deletes no window (the splash has
// been shown, so it has a window of the platform's), and the program ends with that status, not a crash.
TEST_F(ShellTest, AnExitFromWithinTheRunEndsWithoutACrash) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetProfile("Display", "SplashScreen", nullptr);
    EXPECT_EXIT(
        {
            if (Start()) ProcessEventsFor(50);
            std::exit(1);
        },
        ::testing::ExitedWithCode(1), "");
}

} // namespace
