// Session windows against the scripted test host: the application started in a private world, sessions
// opened through the New Connection dialog, screens rendered through PaintScreen, and waits bounded in time.
#pragma once

#include "shell_fixture.h"

#include "child_frame.h"
#include "dlg_hostname.h"
#include "gui_convert.h"
#include "ibm3270_fixture.h"
#include "term_view.h"
#include "test_host.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPainter>
#include <QThread>

#include <string>

namespace sessiontest {

using testhost::Bytes;
using testhost::Millis;
using testhost::NegotiationOptions;
using testhost::TestHost;

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

inline std::string T27(const std::string& ascii) {
    std::string out(ascii);
    for (char& c : out)
        c = static_cast<char>(Asc2Ebc[static_cast<BYTE>(c)]);
    return out;
}

using ::WaitUntil;

constexpr int kCellWidth = 10, kLineHeight = 20, kOrigin = 6;

class SessionView : public ShellTest {
  protected:
    // The last session OpenWithDialog opened, watched, and its slot taken while it was alive.
    QPointer<CVardaView> m_opened;
    int m_openedSlot = -1;

    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
        // theApp outlives each test, and some tests turn upper-casing off.
        theApp.m_uppercaseInput = 1;
    }
    void TearDown() override {
        CDialogHostname::SetRunner(nullptr);
        ShellTest::TearDown();
    }

    // Opens a session through the New Connection dialog, answered with these entries.
    CVardaView* OpenWithDialog(int port, const char* emulation, const char* station = "",
                               const char* host = "127.0.0.1") {
        CDialogHostname::SetRunner([=](CDialogHostname* dialog) {
            dialog->HostBox()->setEditText(QString::fromLatin1(host));
            dialog->StationBox()->setEditText(QString::fromLatin1(station));
            dialog->PortEdit()->setText(port ? QString::number(port) : QString());
            dialog->EmulationBox()->setEditText(QString::fromLatin1(emulation));
            return IDOK;
        });
        g_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
        CDialogHostname::SetRunner(nullptr);
        CVardaView* view = GetActiveTermView();
        m_opened = view;
        m_openedSlot = view ? view->m_slot : -1;
        return view;
    }

    // The screen as PaintScreen draws it onto an image, in cells of a fixed size.
    QImage Render(CVardaView* view) {
        QImage image(2 * kOrigin + 80 * kCellWidth, 2 * kOrigin + 26 * kLineHeight, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.setFont(theApp.m_pScreenFont->Font());
        view->PaintScreen(painter, kOrigin, kOrigin, kCellWidth, kLineHeight, false, false);
        return image;
    }
    static COLORREF CellBack(const QImage& image, int row, int column) {
        return RefFromColor(
            image.pixelColor(kOrigin + column * kCellWidth + 1, kOrigin + row * kLineHeight + 1));
    }
    static bool CellHasColor(const QImage& image, int row, int column, COLORREF color) {
        for (int y = 0; y < kLineHeight; ++y)
            for (int x = 0; x < kCellWidth; ++x)
                if (RefFromColor(image.pixelColor(kOrigin + column * kCellWidth + x,
                                                  kOrigin + row * kLineHeight + y)) == color)
                    return true;
        return false;
    }

    std::string Screen(CVardaView* view, int position, int length) {
        char* screen = nullptr;
        char* status = nullptr;
        if (!view->m_pConn || GetScreenPointers(view->m_pConn, &screen, &status) != 0) return "";
        return std::string(screen + position, static_cast<size_t>(length));
    }

    // A 3270 session on the host's log-on screen: "USER ID:" and an input field at position 10. The host
    // then waits for one record and closes.
    CVardaView* OpenIbm3270Login(TestHost& host) {
        using namespace ibm3270test;
        const std::string login =
            "\xF5\xC3" + SBA(0) + SF(0x60) + E("USER ID:") + SF(0x40) + "\x13" + SBA(19) + SF(0x60);
        NegotiationOptions options;
        options.terminalTypes = {"IBM-3278-2"};
        host.negotiate(options).sendRecord(ToBytes(login)).expectRecord().close().start();
        CVardaView* view = OpenWithDialog(host.port(), "IBM 3278");
        EXPECT_TRUE(view) << host.scriptError();
        if (!view) return nullptr;
        EXPECT_TRUE(WaitUntil([&] { return Screen(view, 1, 8) == "USER ID:"; })) << host.scriptError();
        return Screen(view, 1, 8) == "USER ID:" ? view : nullptr;
    }

    bool HasBox(const char* text, const char* caption) const {
        for (const MessageBoxCall& call : boxes)
            if (call.text == QLatin1String(text) && call.caption == QLatin1String(caption)) return true;
        return false;
    }

    // The host closes; the session OpenWithDialog opened last must end with its message and give its slot
    // back. A host that closes right after a record may end the session while the test still waits for
    // that record, so the view is never touched here: it may be gone already.
    void ExpectSessionEndsWhenHostCloses(TestHost& host) {
        QPointer<CVardaView> alive = m_opened;
        int slot = m_openedSlot;
        ASSERT_GE(slot, 0);
        ASSERT_TRUE(host.waitDone(Millis(5000))) << host.scriptError();
        ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); })) << "the window closes";
        EXPECT_TRUE(HasBox("The connection to the host closed", "Connection gone"));
        EXPECT_EQ(g_connTable[slot].inUse, 0);
        EXPECT_EQ(Frame()->m_openSessions, 0);
        EXPECT_TRUE(g_viewList.empty());
    }
};

} // namespace sessiontest
