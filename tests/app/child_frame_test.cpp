// A session window's frame, built here with the check of dynamic types on: nothing of the frame runs on it
// once it is destroyed.
#include "shell_fixture.h"

#include "child_frame.h"
#include "term_view.h"

#include <QMdiArea>
#include <QPointer>

namespace {

// The active session window deleted (as Qt deletes a closed one): the MDI window's own destructor still
// reports the window's deactivation, after the frame's destructor has run, and the frame's handler of that
// report must not run on what is left of it (the check of dynamic types ends the test if it does).
TEST_F(ShellTest, ADeletedActiveSessionWindowRunsNothingOfTheFrameAfterItsDestructor) {
    ASSERT_TRUE(Start());
    QMdiArea* area = Frame()->MdiArea();
    QPointer<CChildFrame> frame = new CChildFrame;
    frame->SetView(new CVardaView);
    area->addSubWindow(frame);
    frame->show();
    area->setActiveSubWindow(frame);
    ASSERT_TRUE(WaitUntil([&] { return !frame || (frame->windowState() & Qt::WindowActive); }));
    ASSERT_TRUE(frame);
    delete frame.data();
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

} // namespace
