// Windows of the real program under an X server of the test's own, where a destroyed window is a real X
// event: the program's own windows coming and going (tooltips, a menu, a dialog) end nothing, its main
// window destroyed from outside ends it, and a dialog destroyed from outside ends as at Cancel, after which
// the main window still takes the keyboard.
#include "program_copy.h"
#include "x_display.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A copy of the program on its own X server, with its main window shown and given the keyboard (there is
// no window manager to do that).
class OnXServer : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* missing = missing_x_tools(m_server)) GTEST_SKIP() << missing;
        ASSERT_TRUE(m_dir.isValid());
        m_copy = std::make_unique<Copy>(m_dir.path());
        m_copy->setDisplay(m_server.display());
        m_copy->writeProfile("[Display]\nSplashScreen=0\n");
        m_copy->start();
        ASSERT_TRUE(m_copy->registered(kStartMs)) << m_copy->read(m_copy->path("stderr")).toStdString();
        ASSERT_TRUE(wait_until(
            [&] { return !(m_main = window(QStringLiteral("^Terminal Emulator$"))).isEmpty(); }, kStartMs))
            << "the main window shows";
        focusMain();
    }

    // The copy's shown window whose name matches; empty when there is none.
    QByteArray window(const QString& name) {
        return shown_window(m_server.display(), m_copy->process().processId(), name);
    }
    // Opens a window from the main window by the keys, and waits for it to show. Keys can come before a
    // menu has opened on a loaded machine: what they left open is closed, and they are given again.
    bool opens(const QStringList& sequence, const QString& name) {
        for (int attempt = 0; attempt < 10 && m_copy->running(); ++attempt) {
            focusMain();
            keys(sequence);
            if (wait_until([&] { return !window(name).isEmpty() || !m_copy->running(); }, 3000) &&
                m_copy->running())
                return true;
            keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
        }
        return false;
    }
    bool gone(const QString& name) {
        return wait_until([&] { return window(name).isEmpty(); }, kEndMs);
    }
    void tool(const QStringList& arguments) { run_tool(m_server.display(), arguments); }
    void focusMain() {
        tool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(m_main)});
    }
    // Keys in turn, each given a moment to open what it opens.
    void keys(const QStringList& sequence) {
        for (const QString& key : sequence) {
            tool({QStringLiteral("key"), key});
            QThread::msleep(500);
        }
    }
    // File > Exit from the keyboard: the copy ends with status 0 and its settings saved.
    void exitByTheMenu() {
        for (int attempt = 0; attempt < 10 && !m_copy->ended(0); ++attempt) {
            focusMain();
            keys({QStringLiteral("alt+f"), QStringLiteral("x")});
            if (m_copy->ended(3000)) break;
            keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
        }
        ASSERT_TRUE(m_copy->ended(0)) << "File > Exit did not end the copy";
        EXPECT_EQ(m_copy->process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_copy->process().exitCode(), 0);
        EXPECT_TRUE(m_copy->read(m_copy->profilePath()).contains("WindowPos=")) << "the settings were saved";
    }

    XServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<Copy> m_copy;
    QByteArray m_main;
};

// Tooltips, a menu and a dialog the program shows and destroys itself are no main window destroyed from
// outside: the copy runs on. Then the main window destroyed from outside ends it as File > Exit does.
TEST_F(OnXServer, ItsOwnWindowsComingAndGoingEndNothingButItsMainWindowDestroyedDoes) {
    // Over the toolbar's buttons, then away: each tooltip shows and goes.
    for (int x : {15, 40, 65, 90}) {
        tool({QStringLiteral("mousemove"), QString::number(x), QStringLiteral("40")});
        QThread::msleep(1200);
    }
    tool({QStringLiteral("mousemove"), QStringLiteral("500"), QStringLiteral("400")});
    QThread::msleep(1500);
    ASSERT_TRUE(m_copy->running()) << "a tooltip's end ended the copy";

    keys({QStringLiteral("alt+f"), QStringLiteral("Escape"), QStringLiteral("Escape")});
    ASSERT_TRUE(m_copy->running()) << "a menu ended the copy";

    ASSERT_TRUE(opens({QStringLiteral("alt+h"), QStringLiteral("a")}, QStringLiteral("^About ")));
    keys({QStringLiteral("Escape")});
    ASSERT_TRUE(gone(QStringLiteral("^About ")));
    QThread::msleep(1000);
    ASSERT_TRUE(m_copy->running()) << "the end of a dialog ended the copy";
    EXPECT_FALSE(m_copy->read(m_copy->profilePath()).contains("WindowPos=")) << "nothing ended it yet";

    tool({QStringLiteral("windowclose"), QString::fromLatin1(m_main)});
    ASSERT_TRUE(m_copy->ended(kEndMs)) << "a copy without its main window lives on";
    EXPECT_EQ(m_copy->process().exitCode(), 0);
    EXPECT_TRUE(m_copy->read(m_copy->profilePath()).contains("WindowPos=")) << "the settings were saved";
}

struct DialogCase {
    const char* name;
    QStringList keys; // what opens it from the main window
    QString title;    // a pattern of its window's name
};

// Each modal dialog of the main window destroyed from outside (a window manager's destroy, xdotool
// windowclose): it ends as at Cancel, and the main window takes the keyboard again, so the next dialog
// opens from it; at the end File > Exit ends the copy.
TEST_F(OnXServer, ADialogDestroyedFromOutsideEndsAsAtCancelAndTheProgramGoesOn) {
    const DialogCase dialogs[] = {
        {"Configure Options",
         {QStringLiteral("alt+o"), QStringLiteral("Return")},
         QStringLiteral("^Configure Options$")},
        {"Map Keyboard",
         {QStringLiteral("alt+o"), QStringLiteral("k"), QStringLiteral("u")},
         QStringLiteral("^Map Keyboard")},
        {"New Connection", {QStringLiteral("ctrl+n")}, QStringLiteral("^New Connection$")},
        {"About", {QStringLiteral("alt+h"), QStringLiteral("a")}, QStringLiteral("^About ")},
        {"Web Link Manager",
         {QStringLiteral("alt+l"), QStringLiteral("m")},
         QStringLiteral("^Web Link Manager$")},
    };
    for (const DialogCase& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        ASSERT_TRUE(opens(dialog.keys, dialog.title)) << "the dialog opens from the main window";
        tool({QStringLiteral("windowclose"), QString::fromLatin1(window(dialog.title))});
        EXPECT_TRUE(gone(dialog.title));
        ASSERT_TRUE(m_copy->running());
    }
    exitByTheMenu();
}

} // namespace
