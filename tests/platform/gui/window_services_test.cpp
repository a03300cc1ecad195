#include "gui_handles.h"
#include "gui_help.h"
#include "gui_instance.h"
#include "gui_messagebox.h"
#include "gui_timers.h"
#include "messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>

namespace {

void process_events_for(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(Timers, TicksCarryTheirIdUntilKilled) {
    std::vector<UINT> ticks;
    WindowTimers* timers = nullptr;
    WindowTimers owner([&](UINT id) {
        ticks.push_back(id);
        if (id == 321) timers->KillTimer(321); // a one-shot timer kills itself in its handler
    });
    timers = &owner;
    EXPECT_EQ(owner.SetTimer(321, 10), 321u);
    EXPECT_EQ(owner.SetTimer(555, 10), 555u);
    EXPECT_EQ(owner.SetTimer(0, 10), 0u);
    process_events_for(120);
    EXPECT_FALSE(owner.IsActive(321));
    EXPECT_TRUE(owner.IsActive(555));
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 321u), 1);
    EXPECT_GE(std::count(ticks.begin(), ticks.end(), 555u), 3);
    EXPECT_TRUE(owner.KillTimer(555));
    EXPECT_FALSE(owner.KillTimer(555));
}

TEST(MessageBoxes, AHookSeesTheTextAndAnswers) {
    SetMessageBoxTitle(QStringLiteral("App Title"));
    std::vector<MessageBoxCall> calls;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        calls.push_back(call);
        return IDNO;
    });
    EXPECT_EQ(
        MessageBox(nullptr, QStringLiteral("Question?"), QStringLiteral("Note"), MB_YESNO | MB_ICONQUESTION),
        IDNO);
    EXPECT_EQ(AfxMessageBox(QStringLiteral("Plain")), IDNO);
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, QStringLiteral("Note"));
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[1].caption, QStringLiteral("App Title"));
    EXPECT_EQ(calls[1].text, QStringLiteral("Plain"));
}

class MessageCatcher : public QWidget {
  public:
    std::vector<UINT> messages;

  protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            messages.push_back(static_cast<WindowMessageEvent*>(e)->m_message);
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(WindowHandles, PostsReachLiveWindowsOnly) {
    InstallWindowPostHook();
    auto live = std::make_unique<MessageCatcher>();
    auto gone = std::make_unique<MessageCatcher>();
    HWND liveHandle = RegisterWindowHandle(live.get());
    HWND goneHandle = RegisterWindowHandle(gone.get());
    EXPECT_NE(liveHandle, goneHandle);
    gone.reset();
    EXPECT_EQ(WidgetFromHandle(goneHandle), nullptr);
    EXPECT_TRUE(PostMessage(liveHandle, 0x558, 0, 0));
    EXPECT_FALSE(PostMessage(goneHandle, 0x558, 0, 0));
    EXPECT_FALSE(PostMessage(nullptr, 0x558, 0, 0));
    QApplication::processEvents();
    EXPECT_EQ(live->messages, std::vector<UINT>{0x558u});
    SetPostMessageHook(nullptr);
}

TEST(SingleInstance, AnotherCopyRaisesTheRegisteredWindow) {
    const QString name = QStringLiteral("WC_TEST_CLASS");
    EXPECT_FALSE(ActivateWindowOfClass(name, 300)) << "nobody has registered the class yet";

    // A socket left behind by a copy that was killed does not block the next one.
    QFile stale(WindowClassServerName(name));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    QWidget window;
    window.show();
    window.showMinimized();
    WindowClassServer server;
    ASSERT_TRUE(server.Register(name, &window));
    int activations = 0;
    QObject::connect(&server, &WindowClassServer::activated, [&] { ++activations; });

    // The asking side blocks, so it runs in a second process in real use; here the answer comes from this
    // process's event loop while a helper thread asks.
    bool answered = false;
    std::thread asker([&] { answered = ActivateWindowOfClass(name, 2000); });
    QElapsedTimer clock;
    clock.start();
    while (activations == 0 && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    process_events_for(50);
    asker.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(window.isMinimized());
}

TEST(Help, OpensThePageAtTheAnchor) {
    QTemporaryDir dir;
    QString page = dir.filePath(QStringLiteral("help.html"));
    SetHelpFile(page);
    QUrl opened;
    SetHelpOpenHook([&](const QUrl& url) {
        opened = url;
        return true;
    });
    EXPECT_FALSE(WinHelp(QStringLiteral("fonts"))) << "no page, nothing opens";
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();
    EXPECT_TRUE(WinHelp(QStringLiteral("fonts")));
    EXPECT_EQ(opened.fragment(), QStringLiteral("fonts"));
    EXPECT_EQ(opened.toLocalFile(), QFileInfo(page).absoluteFilePath());
    SetHelpOpenHook(nullptr);
    SetHelpFile(QString());
}

} // namespace
