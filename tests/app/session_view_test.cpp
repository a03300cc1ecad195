// Session windows against the scripted test host, as a user drives them: open a session, the host writes a
// screen, the view paints it, keys typed into the view reach the host as the family's records, and the host
// closing ends the session with its message and frees the slot.
#include "session_fixture.h"

#include "child_frame.h"
#include "dlg_macros.h"
#include "macro_commands.h"
#include "dlg_hostname.h"
#include "dlg_key_map.h"
#include "gui_convert.h"
#include "hires_toolbar.h"
#include "ibm5250_fixture.h"
#include "macro.h"
#include "mainframe.h"
#include "term_view.h"
#include "trq_status_bar.h"
#include "resources.h"
#include "screen_print.h"
#include "virtual_keys.h"
#include "test_host.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <tuple>

namespace {

using namespace sessiontest;
using testhost::Bytes;
using testhost::Millis;
using testhost::NegotiationOptions;
using testhost::TestHost;

TEST_F(SessionView, T27FormPaintedTypedTransmittedAndClosed) {
    // The form's text starts at screen offset 0: "Name:" fills cells 0 to 4, the US delimiter sits
    // in cell 5, and the ten spaces make the field that the typed text later fills from offset 6.
    const std::string form = T27("\x14"
                                 "Name:\x1F" +
                                 std::string(10, ' ') +
                                 "\x1E\x1B"
                                 "W");
    TestHost host;
    // The host script runs in order: it negotiates, writes the form, waits for one record from the
    // terminal, then closes. The view is opened only after start() so that the port is listening.
    host.negotiate().sendRecord(ToBytes(form)).expectRecord().close().start();
    // The "ST%d" station text is stored as typed, but the title below shows it with the slot
    // number put in place of %d.
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27", "ST%d");
    ASSERT_TRUE(view) << host.scriptError();
    ASSERT_TRUE(view->m_connected);
    EXPECT_EQ(GetTermType(view->m_slot), TT_TD830);
    // Painting and key checks wait for the host's form to arrive, because the host writes it
    // asynchronously after negotiation.
    ASSERT_TRUE(WaitUntil([&] { return Screen(view, 0, 5) == "Name:"; })) << host.scriptError();

    // Title, session text and the remembered entry; the station text was never a format.
    const std::string station = "ST" + std::to_string(view->m_slot);
    EXPECT_EQ(view->Frame()->windowTitle().toStdString(), station + " on 127.0.0.1 - Connected");
    // The document path holds host, emulation name, the raw station text and port, separated by
    // commas; the raw "ST%d" is kept, not the expanded station.
    EXPECT_EQ(view->GetDocument()->GetPathName(),
              "Connection 127.0.0.1,Unisys T27,ST%d," + std::to_string(host.port()));
    // The recent-host entry pairs the host with the unexpanded station text.
    EXPECT_EQ(theApp.m_recentHosts.front(), "127.0.0.1:ST%d");

    // CellBack and CellHasColor take a row and column on the rendered image. Cell (0,1) lies in
    // the "Name:" label, (0,8) inside the ten-cell field, and (0,20) past it.
    QImage image = Render(view);
    EXPECT_EQ(CellBack(image, 0, 1), theApp.m_attrBack[0]);
    EXPECT_TRUE(CellHasColor(image, 0, 5, kDelimiterFill)) << "the US delimiter is a yellow triangle";
    EXPECT_EQ(CellBack(image, 0, 8), theApp.m_activeBack) << "the field with the cursor";
    EXPECT_EQ(CellBack(image, 0, 20), theApp.m_attrBack[0]);
    // Row 24 is below the 24 screen rows (0 to 23), where the status line is painted.
    EXPECT_EQ(CellBack(image, 24, 40), theApp.m_statusBack) << "status line";

    QTest::keyClicks(view, "smith");
    // The five typed letters start at offset 6, the first cell after the delimiter in cell 5.
    EXPECT_EQ(Screen(view, 6, 5), "SMITH") << "typed upper-case";
    QTest::keyClick(view, Qt::Key_F12);
    // The F12 key leads to a record being sent; the wait ends once the host has stored at least
    // one.
    ASSERT_TRUE(WaitUntil([&] { return !host.records().empty(); })) << host.scriptError();
    // The whole field goes, as the transmit-to-cursor setting is off.
    EXPECT_EQ(host.records()[0], ToBytes(T27("SMITH     ")));
    ExpectSessionEndsWhenHostCloses(host);
}

TEST_F(SessionView, Ibm3270LoginPaintedTypedAndSent) {
    using namespace ibm3270test;
    // USER ID: sits at offsets 1 to 8 after the field mark at 0, so the input field starts at 10;
    // PASSWORD: sits at 81 to 89, and its input field starts at 91. SBA(99) is the mark that ends
    // it.
    const std::string login = "\xF5\xC3" + SBA(0) + SF(0x60) + E("USER ID:") + SF(0x40) + "\x13" + SBA(19) +
                              SF(0x60) + SBA(80) + SF(0x60) + E("PASSWORD:") + SF(0x4C) + SBA(99) + SF(0x60);
    TestHost host;
    NegotiationOptions options;
    // Offering only the IBM-3278-2 terminal type lets the host's negotiation accept the IBM 3278
    // emulation chosen in the dialog.
    options.terminalTypes = {"IBM-3278-2"};
    host.negotiate(options).sendRecord(ToBytes(login)).expectRecord().close().start();
    CVardaView* view = OpenWithDialog(host.port(), "IBM 3278");
    ASSERT_TRUE(view) << host.scriptError();
    EXPECT_EQ(GetTermType(view->m_slot), TT_IBM3270);
    // Offset 81 is row 1, column 1 on an 80-column screen, the cell right after the field mark at
    // 80.
    ASSERT_TRUE(WaitUntil([&] { return Screen(view, 81, 9) == "PASSWORD:"; })) << host.scriptError();
    // With no station text the title holds only host and state.
    EXPECT_EQ(view->Frame()->windowTitle().toStdString(), "127.0.0.1 - Connected");

    QTest::keyClicks(view, "user1");
    // Tab moves from the user field, filled at offset 10, to the next input field at 91.
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClicks(view, "secret");
    QImage image = Render(view);
    EXPECT_EQ(CellBack(image, 0, 2), theApp.m_attrBack[0]);
    // Cell (1,13) is offset 93 on an 80-column screen, two cells into the password field that
    // starts at 91.
    EXPECT_EQ(CellBack(image, 1, 13), theApp.m_secureColor) << "the password field is hidden";
    EXPECT_FALSE(CellHasColor(image, 1, 13, theApp.m_attrFore[0])) << "its characters do not show";
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !host.records().empty(); })) << host.scriptError();
    // Each field goes after its own SBA address: 10 for the user id and 91 for the password. The
    // value given to A matches the cursor left after "SECRET": 91 + 6 = 97.
    EXPECT_EQ(host.records()[0], ToBytes("\x7D" + A(97) + SBA(10) + E("USER1") + SBA(91) + E("SECRET")));
    ExpectSessionEndsWhenHostCloses(host);
}

// Backspace, which the IBM defaults leave free, mapped to Cursor Left in the Map Keyboard dialog: typing
// over the last two characters of a 3270 field reaches the host as the corrected value.
TEST_F(SessionView, BackspaceMappedInTheDialogCorrectsA3270Field) {
    using namespace ibm3270test;
    // This screen carries only the user field, starting at offset 10 after the label at 1 to 8.
    const std::string login =
        "\xF5\xC3" + SBA(0) + SF(0x60) + E("USER ID:") + SF(0x40) + "\x13" + SBA(19) + SF(0x60);
    // The same login is run twice: once with the default map and once after Backspace has been
    // mapped in the dialog.
    for (bool mapped : {false, true}) {
        // The IBM 3270 key map is global, so each pass clears it and reloads the defaults before
        // mapping anything.
        g_keyMaps[KEYMAP_IBM3270].clear();
        LoadDefaultKeyMap(KEYMAP_IBM3270);
        if (mapped) {
            CDlgKeyMap dialog;
            dialog.m_keyMapIndex = KEYMAP_IBM3270;
            dialog.m_termType = TT_IBM3270;
            // OnInitDialog fills the key and function lists. Without it findText would find
            // nothing, and setCurrentIndex(-1) would leave nothing chosen.
            ASSERT_TRUE(dialog.OnInitDialog());
            auto* keys = qobject_cast<QComboBox*>(dialog.Control(CDlgKeyMap::IDC_KEY_LIST));
            auto* functions = qobject_cast<QComboBox*>(dialog.Control(CDlgKeyMap::IDC_FUNCTION_LIST));
            keys->setCurrentIndex(keys->findText("Backspace"));
            functions->setCurrentIndex(functions->findText("Cursor Left"));
            // Clicking Map This Key stores the chosen pair in g_keyMaps[KEYMAP_IBM3270], which the
            // session opened next reads.
            qobject_cast<QPushButton*>(dialog.Control(CDlgKeyMap::IDC_MAP_THIS_KEY))->click();
        }
        TestHost host;
        NegotiationOptions options;
        options.terminalTypes = {"IBM-3278-2"};
        host.negotiate(options).sendRecord(ToBytes(login)).expectRecord().close().start();
        CVardaView* view = OpenWithDialog(host.port(), "IBM 3278");
        ASSERT_TRUE(view) << host.scriptError();
        ASSERT_TRUE(WaitUntil([&] { return Screen(view, 1, 8) == "USER ID:"; })) << host.scriptError();
        QTest::keyClicks(view, "user1");
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClick(view, Qt::Key_Backspace);
        // Mapped, the two Backspaces move the cursor back over "R1", so "xy" overwrites them. With
        // the default map they do nothing, so "xy" is appended.
        QTest::keyClicks(view, "xy");
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] { return !host.records().empty(); })) << host.scriptError();
        // The mapped case sends USEXY with 10 + 5 = 15 given to A; the default case sends USER1XY
        // with 10 + 7 = 17.
        const std::string sent =
            mapped ? "\x7D" + A(15) + SBA(10) + E("USEXY") : "\x7D" + A(17) + SBA(10) + E("USER1XY");
        EXPECT_EQ(host.records()[0], ToBytes(sent)) << (mapped ? "mapped" : "default map");
        ExpectSessionEndsWhenHostCloses(host);
    }
    // The defaults are restored so later tests see the 3270 map as loaded by LoadDefaultKeyMap.
    g_keyMaps[KEYMAP_IBM3270].clear();
    LoadDefaultKeyMap(KEYMAP_IBM3270);
}

TEST_F(SessionView, Ibm5250SignOnPaintedTypedAndSent) {
    using namespace ibm5250test;
    // SBA here takes a 1-based row and column. The User field's attribute is at (6,52) and its
    // data from (6,53), where IC puts the cursor. Password and Program follow at rows 7 and 8,
    // with lengths 10, 10 and 6.
    const std::string signOn = HostHeader() + ESC(0x40) + WTD(0x00, 0x18) +
                               B({0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}) + SBA(1, 35) +
                               E("Sign On") + SBA(6, 17) + E("User") + SBA(6, 52) +
                               SF(FFW(0x40, 0x00), 0x24, 10) + SBA(7, 17) + E("Password") + SBA(7, 52) +
                               SF(FFW(0x40, 0x00), 0x27, 10) + SBA(8, 17) + E("Program") + SBA(8, 52) +
                               SF(FFW(0x40, 0x05), 0x24, 6) + IC(6, 53) + ESC(0x52) + B({0x00, 0x00});
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3179-2"};
    host.negotiate(options).sendRecord(ToBytes(signOn)).expectRecord().close().start();
    CVardaView* view = OpenWithDialog(host.port(), "IBM 5250");
    ASSERT_TRUE(view) << host.scriptError();
    EXPECT_EQ(GetTermType(view->m_slot), TT_IBM5250);
    // P turns a row and column into the screen offset that Screen reads.
    ASSERT_TRUE(WaitUntil([&] { return Screen(view, P(1, 35), 7) == "Sign On"; })) << host.scriptError();

    QImage image = Render(view);
    // CellBack counts rows and columns from 0, so image cell (0,35) is SBA position (1,36) inside
    // "Sign On", and (5,51) is the attribute at SBA (6,52).
    EXPECT_EQ(CellBack(image, 0, 35), theApp.m_attrBack[0]);
    EXPECT_EQ(CellBack(image, 5, 51), theApp.m_uninitColor) << "attribute cell";
    // Cell (5,55) is SBA (6,56), within the User field's ten cells from (6,53).
    EXPECT_EQ(CellBack(image, 5, 55), theApp.m_activeBack) << "the field with the cursor";
    EXPECT_EQ(CellBack(image, 6, 55), theApp.m_secureColor) << "the password field";

    QTest::keyClicks(view, "qsecofr");
    // The keypad plus is Field Exit in the 5250 map, and it moves on to the next field.
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier); // Field Exit, and no '+' typed
    QTest::keyClicks(view, "secret");
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClicks(view, "42");
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    // The two typed digits fill the six-cell Program field with zeros on the left.
    EXPECT_EQ(Screen(view, P(8, 53), 6), "000042");
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !host.records().empty(); })) << host.scriptError();
    // Each field goes after its row and column, all at column 53. The three values are sent in
    // upper case, the program number as padded on screen.
    EXPECT_EQ(host.records()[0],
              ToBytes(Rec(0, 0x03,
                          B({6, 53, 0xF1}) + B({0x11, 6, 53}) + E("QSECOFR") + B({0x11, 7, 53}) +
                              E("SECRET") + B({0x11, 8, 53}) + E("000042"))));
    ExpectSessionEndsWhenHostCloses(host);
}

TEST_F(SessionView, SessionTextOpensWithoutTheDialog) {
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3278-2"};
    // The host only negotiates; this test never waits for a record, and the session ends when the
    // window closes.
    host.negotiate(options).start();
    bool asked = false;
    // The runner stands in for the New Connection dialog; it records that it was asked and
    // cancels, so a dialog shown by mistake fails the session and the check below.
    CDialogHostname::SetRunner([&](CDialogHostname*) {
        asked = true;
        return IDCANCEL;
    });
    // A full session text: host, emulation field "4", empty station and the port. The opened view
    // shows that "4" gives a TT_IBM3270 session.
    std::string path = "Connection 127.0.0.1,4,," + std::to_string(host.port());
    // TRUE is the second argument of OpenDocumentFile.
    ASSERT_TRUE(g_pDocTemplate->OpenDocumentFile(path.c_str(), TRUE));
    EXPECT_FALSE(asked);
    CVardaView* view = GetActiveTermView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->m_termType, TT_IBM3270);
    EXPECT_EQ(view->m_port, host.port());
    EXPECT_EQ(view->GetDocument()->GetPathName(), path);
    // Opening a session text puts it first in the recent-file list.
    EXPECT_EQ(theApp.m_pRecentFileList->m_arrNames[0], path);
    // Each session polls its connection on its own timer, its id offset by the slot number.
    EXPECT_TRUE(view->IsTimerActive(IDT_POLL_BASE + static_cast<UINT>(view->m_slot)));
    EXPECT_TRUE(view->IsTimerActive(IDT_CURSOR_BLINK));
    // m_openSessions counts session windows. The Macro toolbar is shown only while at least one is
    // open.
    EXPECT_EQ(Frame()->m_openSessions, 1);
    EXPECT_TRUE(Frame()->m_wndMacroBar->isVisibleTo(Frame())) << "the Macro toolbar shows with a session";

    // The user closes the window: the connection and its slot go with it.
    int slot = view->m_slot;
    // QPointer becomes null once the view is deleted, which is how the wait below sees the window
    // go; the raw pointer would dangle.
    QPointer<CVardaView> alive(view);
    view->Frame()->close();
    ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
    // inUse 0 means the connection slot was freed with the window.
    EXPECT_EQ(g_connTable[slot].inUse, 0);
    EXPECT_FALSE(Frame()->m_wndMacroBar->isVisibleTo(Frame()));
    // Closing a window the user chose to close puts up no message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SessionView, FailedStartsCloseTheWindowWithTheirMessage) {
    // A port where nothing listens.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    int deadPort = ntohs(address.sin_port);
    ::close(probe);

    // A null port uses the dead port. A null text checks only the caption, because those messages
    // are not fixed by this test.
    struct Case {
        const char* port;
        const char* text;
        const char* caption;
    } cases[] = {
        {"0", "Enter a TCP port number greater than zero, or leave it blank for the telnet port (23)",
         "Bad TCP port number"},
        {"-5", nullptr, "Bad TCP port number"},
        {"70000", nullptr, "Bad TCP port number"},
        {nullptr, "I was unable to connect to the host.", "Unable to connect to host"},
    };
    // Port 0, a negative port and one above 65535 are refused with the same caption, while a valid
    // port with no listener fails at connect.
    for (const Case& c : cases) {
        // boxes collects each message box, so it is cleared so that each case counts only its own.
        boxes.clear();
        std::string port = c.port ? c.port : std::to_string(deadPort);
        CDialogHostname::SetRunner([&](CDialogHostname* dialog) {
            dialog->HostBox()->setEditText(QStringLiteral("127.0.0.1"));
            dialog->PortEdit()->setText(QString::fromStdString(port));
            return IDOK;
        });
        // OpenDocumentFile returns null for every failed start, and the empty window list shows
        // the window it made was closed again.
        EXPECT_FALSE(g_pDocTemplate->OpenDocumentFile(nullptr, TRUE)) << port;
        ASSERT_TRUE(WaitUntil([&] { return Frame()->MdiArea()->subWindowList().isEmpty(); })) << port;
        ASSERT_EQ(boxes.size(), 1u) << port;
        EXPECT_EQ(boxes[0].caption.toStdString(), c.caption) << port;
        if (c.text) {
            EXPECT_EQ(boxes[0].text.toStdString(), c.text) << port;
        }
        EXPECT_EQ(Frame()->m_openSessions, 0);
        EXPECT_EQ(CountConnsInUse(), 0);
        // A failed start must leave the newest-view pointer and MakNewView as they were before it,
        // at null and 0.
        EXPECT_EQ(g_pNewestView, nullptr) << "a failed start leaves no newest view behind";
        EXPECT_EQ(MakNewView, 0);
    }

    // Cancel closes the window without a word.
    boxes.clear();
    // Cancelling returns IDCANCEL without filling the host, so no connect is tried and no box is
    // shown.
    CDialogHostname::SetRunner([](CDialogHostname*) { return IDCANCEL; });
    g_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
    ASSERT_TRUE(WaitUntil([&] { return Frame()->MdiArea()->subWindowList().isEmpty(); }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SessionView, TransmitFailureEndsTheSession) {
    TestHost host;
    // The host negotiates and then stays silent, so only the terminal's own failure ends this
    // session.
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    int slot = view->m_slot;
    QPointer<CVardaView> alive(view);
    // The socket can no longer send; the next transmit fails at once.
    ASSERT_EQ(::shutdown(view->m_pConn->sock, SHUT_WR), 0);
    QTest::keyClick(view, Qt::Key_F10); // local mode: the poll reads nothing
    QTest::keyClick(view, Qt::Key_F12);
    ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
    // HasBox matches the message text and the caption of a box the session put up.
    EXPECT_TRUE(HasBox("The connection to the host closed", "Connection gone"));
    EXPECT_EQ(g_connTable[slot].inUse, 0);
}

TEST_F(SessionView, HostClosingInLocalModeEndsTheSession) {
    TestHost host;
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    // F10 switches the T27 session to local mode, checked on the next line as receive mode 0.
    QTest::keyClick(view, Qt::Key_F10);
    ASSERT_EQ(GetReceiveMode(view->m_slot), 0) << "local mode";
    QTest::keyClicks(view, "typed");
    int slot = view->m_slot;
    QPointer<CVardaView> alive(view);
    // stop() ends the host's side; in local mode nothing is transmitted, so only the poll can find
    // that the connection is closed.
    host.stop(); // the host goes while nothing is to be sent to it
    ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); })) << "the window closes at the next poll";
    EXPECT_TRUE(HasBox("The connection to the host closed", "Connection gone"));
    EXPECT_EQ(g_connTable[slot].inUse, 0);
    // The closed session is taken off the frame's session count, which goes back to 0.
    EXPECT_EQ(Frame()->m_openSessions, 0);
}

TEST_F(SessionView, KeysAndCharactersAsTheKeyMapsSay) {
    TestHost host;
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    const int slot = view->m_slot;
    // Cursor position is a linear offset, row × 80 + column, on the 24-row screen.
    SetScreenCursor(slot, 0);

    QTest::keyClick(view, Qt::Key_Up);
    // 23 × 80 = 1840, column 0 of the last of 24 rows.
    EXPECT_EQ(GetScreenCursor(slot), 23 * 80) << "Cursor Up from row 0 wraps to the last row";
    EXPECT_EQ(GetReceiveMode(slot), 0) << "a T27 cursor move goes local";
    SetScreenCursor(slot, 79);
    QTest::keyClick(view, Qt::Key_Right);
    // Offset 79 is the last column of row 0; moving right lands on offset 0, the start of that
    // same row, not of row 1.
    EXPECT_EQ(GetScreenCursor(slot), 0) << "Cursor Right at column 79 wraps on the same row";

    // Enter is a local carriage return on T27 (typed as CR), keypad plus transmits and types nothing.
    SetScreenCursor(slot, 5);
    QTest::keyClick(view, Qt::Key_Return);
    // From offset 5 the carriage return goes to the start of the next row, offset 80.
    EXPECT_EQ(GetScreenCursor(slot), 80);
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    // The keypad plus sends a record, which the host stores, and the check after it shows that no
    // '+' was typed at offset 80.
    ASSERT_TRUE(WaitUntil([&] { return !host.records().empty(); }));
    EXPECT_EQ(Screen(view, 80, 1), " ");
    // Keypad slash is an extended key: its character is not typed.
    QTest::keyClick(view, Qt::Key_Slash, Qt::KeypadModifier);
    EXPECT_EQ(Screen(view, 80, 1), " ");

    // Upper-casing as configured.
    theApp.m_uppercaseInput = 0;
    SetScreenCursor(slot, 160);
    QTest::keyClicks(view, "a");
    EXPECT_EQ(Screen(view, 160, 1), "a");
    theApp.m_uppercaseInput = 1;
    QTest::keyClicks(view, "a");
    EXPECT_EQ(Screen(view, 161, 1), "A");

    // Toggle Insert and Delete do nothing while Ctrl is held, even with Ctrl+Insert and Ctrl+Delete bound
    // to them.
    CKeyMap& map = g_keyMaps[KEYMAP_T27];
    // KEYCODE_CTRL is added to a virtual key code to make the map key for that key with Ctrl held.
    // These two bindings are erased at the end because the T27 map is shared by later tests.
    map[KEYCODE_CTRL + VK_DELETE] = TF_DELETE;
    map[KEYCODE_CTRL + VK_INSERT] = TF_TOGGLE_INSERT;
    SetScreenCursor(slot, 240);
    QTest::keyClicks(view, "XYZ");
    // The cursor goes back to offset 240 so that Delete acts on the 'X' just typed.
    SetScreenCursor(slot, 240);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Screen(view, 240, 3), "XYZ") << "Ctrl+Delete deletes nothing";
    QTest::keyClick(view, Qt::Key_Delete);
    // Delete takes out the character at the cursor and shifts the rest left, leaving a blank at
    // the end.
    EXPECT_EQ(Screen(view, 240, 3), "YZ ") << "Delete deletes the character at the cursor";
    // Insert mode is read first, so only a change from this value counts, whatever state the
    // session began in.
    int insert = GetInsertMode(slot);
    QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(GetInsertMode(slot), insert);
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_NE(GetInsertMode(slot), insert);
    map.erase(KEYCODE_CTRL + VK_DELETE);
    map.erase(KEYCODE_CTRL + VK_INSERT);
}

TEST_F(SessionView, LoneControlAndRecording) {
    using namespace ibm5250test;
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3179-2"};
    host.negotiate(options).start();
    CVardaView* view = OpenWithDialog(host.port(), "IBM 5250");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();

    CMacro* store = theApp.m_pMacro;
    ASSERT_TRUE(store);
    // Macro 3 has to exist and be numbered before recording, because keystrokes are filed under
    // the frame's current macro number.
    store->CreateMacro(MacroName(3));
    store->SetNumberByName(MacroName(3), 3);
    Frame()->m_currentMacro = 3;
    theApp.m_macroRecording = 1;
    // Upper-casing is off so that the recorded character stays a lowercase 'x'.
    theApp.m_uppercaseInput = 0;
    QTest::keyClick(view, Qt::Key_F5);
    QTest::keyClicks(view, "x");
    // Left Ctrl pressed and released alone: Reset on a 5250 session. Held with repeat, it sets nothing new.
    QTest::keyPress(view, Qt::Key_Control);
    QTest::keyRelease(view, Qt::Key_Control, Qt::ControlModifier);
    // This second Ctrl is held while A is pressed, so its release is not lone and adds nothing.
    QTest::keyPress(view, Qt::Key_Control);
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyRelease(view, Qt::Key_Control, Qt::ControlModifier);
    theApp.m_macroRecording = 0;

    struct_macro_record* record = store->FindByNumber(3);
    ASSERT_TRUE(record);
    // Exactly three keystrokes are expected: F5, 'x' and the lone Ctrl. Ctrl+A and the second Ctrl
    // record nothing.
    ASSERT_EQ(record->keystrokes.size(), 3u);
    EXPECT_EQ(record->keystrokes[0].function, TF_PF05);
    // A function keystroke is not literal, while a typed character is stored with literal set and
    // its character.
    EXPECT_FALSE(record->keystrokes[0].literal);
    EXPECT_TRUE(record->keystrokes[1].literal);
    EXPECT_EQ(record->keystrokes[1].character, 'x');
    EXPECT_EQ(record->keystrokes[2].function, TF_RESET) << "only the lone Ctrl performs Reset";
}

// A user records typing and Enter on a 3270 login, the host sends the screen again, the macro is played:
// the host must receive the very same record twice, the replay waiting for the host after Enter.
TEST_F(SessionView, RecordedMacroReplaysTheSameBytesToTheHost) {
    using namespace ibm3270test;
    // Both screens put the input field at offset 10 after a label at 1 to 8; the second shows
    // READY instead of USER ID:.
    const std::string login =
        "\xF5\xC3" + SBA(0) + SF(0x60) + E("USER ID:") + SF(0x40) + "\x13" + SBA(19) + SF(0x60);
    const std::string after =
        "\xF5\xC3" + SBA(0) + SF(0x60) + E("READY") + SF(0x40) + "\x13" + SBA(19) + SF(0x60);
    TestHost host;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3278-2"};
    // The script writes the login twice, expecting one record after each, then writes the READY
    // screen. The replay's record is answered by that last screen.
    host.negotiate(options).sendRecord(ToBytes(login)).expectRecord().sendRecord(ToBytes(login));
    host.expectRecord().sendRecord(ToBytes(after)).start();
    CVardaView* view = OpenWithDialog(host.port(), "IBM 3278");
    ASSERT_TRUE(view) << host.scriptError();
    ASSERT_TRUE(WaitUntil([&] { return Screen(view, 1, 8) == "USER ID:"; })) << host.scriptError();

    CMacro* store = theApp.m_pMacro;
    ASSERT_TRUE(store);
    store->CreateMacro(MacroName(2));
    store->SetNumberByName(MacroName(2), 2);
    Frame()->m_currentMacro = 2;
    theApp.m_macroRecording = 1;
    QTest::keyClicks(view, "user1");
    QTest::keyClick(view, Qt::Key_Return);
    theApp.m_macroRecording = 0;
    // Exactly one record must have arrived before the replay, so the second can be checked on its
    // own.
    ASSERT_TRUE(WaitUntil([&] { return host.records().size() == 1; })) << host.scriptError();
    ASSERT_TRUE(store->HasKeystrokes(2));

    // The host writes the login again; the replay types into it and sends.
    ASSERT_TRUE(WaitUntil([&] { return Screen(view, 10, 5) != "USER1"; })) << "the fresh login is shown";
    store->PlayMacro(2);
    ASSERT_TRUE(WaitUntil([&] { return host.records().size() == 2; })) << host.scriptError();
    EXPECT_EQ(host.records()[1], host.records()[0]);
    // Typing user1 (upper-cased by default) into the field at 10 gives A(15), 10 + 5 characters.
    EXPECT_EQ(host.records()[0], ToBytes("\x7D" + A(15) + SBA(10) + E("USER1")));
    ASSERT_TRUE(WaitUntil([&] { return Screen(view, 1, 5) == "READY"; })) << host.scriptError();
    // m_macroWaiting is 0 once the replay has stopped waiting for the host and has no more
    // keystrokes.
    EXPECT_EQ(view->m_macroWaiting, 0) << "the replay resumed on the poll after the host answered, and ended";
}

TEST_F(SessionView, FontChangeWithoutAutosizePlacesTheFrameAtItsCascade) {
    TestHost host;
    host.negotiate().start();
    // With font autosize off and children not zoomed, a font change resizes the frame to its cells
    // and puts it back at its cascade position.
    theApp.m_autosizeFont = 0;
    theApp.m_childZoomed = 0;
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    // disFirstTime and a line height above 0 show that the first paint has measured the font.
    ASSERT_TRUE(WaitUntil([&] { return view->m_lineHeight > 0 && view->disFirstTime; }));
    view->Frame()->move(200, 100);
    // Raising the font generation marks the font as changed; the next paint, asked for by
    // update(), sees it.
    theApp.m_fontGeneration += 4;
    view->update();
    // Each slot has its own cascade step of 15 pixels, e.g. slot 3 at (30,30), whatever the frame
    // was moved to.
    const int offset = 15 * (view->m_slot - 1);
    ASSERT_TRUE(WaitUntil([&] { return view->Frame()->pos() == QPoint(offset, offset); }));
    // The view is 81 cells wide and 26 lines high, and the left margin is half a cell.
    EXPECT_EQ(view->width(), 81 * view->m_cellWidth);
    EXPECT_EQ(view->height(), 26 * view->m_lineHeight);
    EXPECT_EQ(view->m_leftMargin, view->m_cellWidth / 2);
}

TEST_F(SessionView, ResizeBeforeConnectingAndClosingWhileRecording) {
    // g_screenRows is set to -1 while the dialog is up, and set back to 24 once that window has
    // closed.
    g_screenRows = -1;
    theApp.m_autosizeFont = 1;
    // The dialog is up: the view exists, has no connection, and is resized.
    CDialogHostname::SetRunner([&](CDialogHostname* dialog) {
        // The view made for the dialog is the last in g_viewList, and has no connection yet.
        CVardaView* view = g_viewList.back();
        view->OnSize(SIZE_RESTORED, 810, 500);
        // With autosize on, a resize to 810 × 500 derives a positive font height.
        EXPECT_EQ(theApp.m_logFont.lfHeight > 0, true);
        // A 0 × 0 size also comes before any connection, as the runner still holds the view.
        view->OnSize(SIZE_RESTORED, 0, 0);
        dialog->HostBox()->setEditText(QString());
        return IDCANCEL;
    });
    g_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
    // Cancelling removes the view, so g_viewList empties.
    ASSERT_TRUE(WaitUntil([&] { return g_viewList.empty(); }));
    g_screenRows = 24;

    TestHost host;
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    CMacro* store = theApp.m_pMacro;
    store->CreateMacro(MacroName(4));
    store->SetNumberByName(MacroName(4), 4);
    // 'q' is typed before recording starts, so it is not part of macro 4.
    QTest::keyClicks(view, "q");
    Frame()->m_currentMacro = 4;
    theApp.m_macroRecording = 1;
    QPointer<CVardaView> alive(view);
    // Closing the window while recording puts up a notice, drops macro 4 and turns recording off.
    view->Frame()->close();
    ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
    EXPECT_TRUE(HasBox("Sorry, the macro you were recording will not be saved!",
                       MessageBoxTitle().toLatin1().data()));
    EXPECT_FALSE(store->Exists(4));
    EXPECT_EQ(theApp.m_macroRecording, 0);
}

} // namespace

namespace {
using namespace sessiontest;

// Two T27 sessions open and painted, b the active one, neither maximised.
class TwoSessions : public SessionView {
  protected:
    // Both hosts only negotiate. Windows are not zoomed, so the two frames can be placed side by
    // side; b opens last and is active.
    void SetUp() override {
        SessionView::SetUp();
        hostA.negotiate().start();
        hostB.negotiate().start();
        theApp.m_childZoomed = 0;
        a = OpenWithDialog(hostA.port(), "Unisys T27");
        ASSERT_TRUE(a && a->m_connected) << hostA.scriptError();
        b = OpenWithDialog(hostB.port(), "Unisys T27");
        ASSERT_TRUE(b && b->m_connected) << hostB.scriptError();
        // Each view must have painted once before the tests read cursor panes or window placement.
        ASSERT_TRUE(WaitUntil([&] { return a->disFirstTime && b->disFirstTime; }));
        // Leftover events, such as the activation of b, are handled before the test begins.
        ProcessEventsFor(50);
    }
    TestHost hostA, hostB;
    CVardaView* a = nullptr;
    CVardaView* b = nullptr;
};

// Two sessions side by side: the Row and Col panes follow the active one, whichever paints last.
TEST_F(TwoSessions, CursorPanesShowOnlyTheActiveSession) {
    for (CVardaView* view : {a, b})
        view->Frame()->showNormal();
    a->Frame()->setGeometry(0, 0, 340, 300);
    b->Frame()->setGeometry(350, 0, 340, 300);
    // a's cursor is at 5 × 80 + 10 = 410, row 6, column 11 counted from 1; b's is at 2 × 80 + 3 =
    // 163, row 3, column 4.
    SetScreenCursor(a->m_slot, 5 * 80 + 10);
    SetScreenCursor(b->m_slot, 2 * 80 + 3);

    CTRQStatusBar* panes = Frame()->m_wndStatusBar;
    const int col = panes->CommandToIndex(ID_INDICATOR_COL);
    const int row = panes->CommandToIndex(ID_INDICATOR_ROW);
    // Each step picks the active window and the view painted last. The panes must follow the
    // active view in all four pairs.
    struct Step {
        CVardaView* active;
        CVardaView* paintedLast;
        const char* row;
        const char* col;
    } steps[] = {
        {b, b, "Row  3", "Col  4"},
        {b, a, "Row  3", "Col  4"},
        {a, b, "Row  6", "Col 11"},
        {a, a, "Row  6", "Col 11"},
    };
    for (const Step& step : steps) {
        Frame()->MdiArea()->setActiveSubWindow(step.active->Frame());
        ASSERT_EQ(GetActiveTermView(), step.active);
        // The other view is painted first, and the one named paintedLast is painted both before
        // and after the cursor blink, so it is always the last to paint.
        CVardaView* other = step.paintedLast == a ? b : a;
        other->repaint();
        step.paintedLast->repaint();
        a->BlinkCursor();
        b->BlinkCursor();
        step.paintedLast->repaint();
        // The idle update refreshes the status bar panes from the active session.
        Frame()->RunIdleUpdate();
        // Pane texts pad the number to two places, e.g. "Row  3" and "Col 11".
        EXPECT_EQ(panes->GetPaneText(row).toStdString(), step.row) << (step.active == a ? "a" : "b");
        EXPECT_EQ(panes->GetPaneText(col).toStdString(), step.col) << (step.active == a ? "a" : "b");
    }
}

} // namespace

namespace {
using namespace sessiontest;

// Returns a loopback port that was free when asked and has no listener, as the socket bound to
// port 0 is closed again before returning.
int DeadPort() {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// A New Connection that fails, is cancelled or names a bad port leaves the open windows as they were,
// the previous session active, on top and holding the keyboard.
TEST_F(TwoSessions, FailedNewConnectionLeavesThePreviousSessionActive) {
    QMdiArea* area = Frame()->MdiArea();
    // a is made active so that b, which opened last, can no longer be the one that ends up active.
    area->setActiveSubWindow(a->Frame());
    ASSERT_TRUE(WaitUntil([&] { return GetActiveTermView() == a; }));
    // The stacking order before each attempt, which must stay the same after it fails.
    const QList<QMdiSubWindow*> stacking = area->subWindowList(QMdiArea::StackingOrder);

    const std::string dead = std::to_string(DeadPort());
    // The three attempts are a valid port with no listener, port 0, and the "cancel" word, which
    // makes the runner return IDCANCEL instead of IDOK.
    for (const char* port : {dead.c_str(), "0", "cancel"}) {
        CDialogHostname::SetRunner([&](CDialogHostname* dialog) {
            dialog->HostBox()->setEditText(QStringLiteral("127.0.0.1"));
            dialog->PortEdit()->setText(QString::fromLatin1(port));
            // Up on the screen as a modal dialog is: it takes the activation from the main window.
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->show();
            dialog->activateWindow();
            ProcessEventsFor(30);
            dialog->hide();
            return std::strcmp(port, "cancel") == 0 ? IDCANCEL : IDOK;
        });
        EXPECT_FALSE(g_pDocTemplate->OpenDocumentFile(nullptr, TRUE)) << port;
        // The runner is cleared so that no later dialog is answered by it.
        CDialogHostname::SetRunner(nullptr);
        ASSERT_TRUE(WaitUntil([&] { return area->subWindowList().size() == 2; })) << port;
        // The result of this wait is not checked; the EXPECTs below report which state was not
        // reached.
        WaitUntil([&] { return GetActiveTermView() == a && QApplication::focusWidget() == a; });
        EXPECT_EQ(GetActiveTermView(), a) << port;
        EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder), stacking) << port;
        EXPECT_TRUE(a->Frame()->isVisible()) << port;
        EXPECT_EQ(QApplication::focusWidget(), a) << port;
    }
}

} // namespace

namespace {
using namespace sessiontest;

// After each command that puts up a dialog or a box, keys typed go to the session at once.
TEST_F(SessionView, KeyboardReturnsToTheSessionAfterDialogsAndBoxes) {
    TestHost host;
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    // A new session window takes the keyboard focus once it opens.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == view; }))
        << "a new session window has the keyboard";
    theApp.m_uppercaseInput = 0;
    CMacro* store = theApp.m_pMacro;
    // Macro 5 exists and is numbered before Record is chosen in the Macro Manager.
    store->CreateMacro(MacroName(5))->number = 5;

    // Closes the modal on screen 20 ms from now, clicking a Macro Manager button by id when one is
    // given, or just closing it when the id is 0.
    auto press_in_modal = [](int buttonId) {
        QTimer::singleShot(20, [buttonId] {
            if (auto* dialog = qobject_cast<CDlgMacros*>(QApplication::activeModalWidget())) {
                if (buttonId)
                    static_cast<QPushButton*>(dialog->Control(buttonId))->click();
                else
                    dialog->close();
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    } steps[] = {
        {"Record from the Macro Manager",
         [&] {
             // The Macro Manager's list is chosen at row 4, macro 5 when counted from 1, and
             // Record is clicked, once the dialog is up 10 ms later.
             QTimer::singleShot(10, [] {
                 if (auto* dialog = qobject_cast<CDlgMacros*>(QApplication::activeModalWidget())) {
                     static_cast<QListWidget*>(dialog->Control(CDlgMacros::IDC_MACRO_LIST))->setCurrentRow(4);
                     static_cast<QPushButton*>(dialog->Control(CDlgMacros::IDC_RECORD))->click();
                 }
             });
             Frame()->Router()->Dispatch(ID_MACRO_MANAGER);
         }},
        {"Stop Recording and its Macro Manager",
         [&] {
             // Stopping a recording opens the Macro Manager, which is closed without a click.
             press_in_modal(0);
             Frame()->Router()->Dispatch(ID_STOP_RECORDING);
         }},
        {"Play", [&] { Frame()->Router()->Dispatch(ID_PLAY_MACRO_FIRST + 4); }},
        {"a message box",
         [&] {
             // The test's box hook is taken off so that a real modal box appears, then restored
             // for later tests.
             MessageBoxHook hook = SetMessageBoxHook(nullptr);
             press_in_modal(0);
             AfxMessageBox(QStringLiteral("Note"));
             SetMessageBoxHook(hook);
         }},
    };
    for (const Step& step : steps) {
        // The user was last in the menu bar.
        Frame()->MenuBarFor(IDR_SESSIONTYPE)->setFocus();
        step.run();
        EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == view; })) << step.what;
        // Each step types a 'k' into whatever has focus. After Record that keystroke goes into
        // macro 5.
        if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, "k");
    }
    ASSERT_TRUE(store->FindByNumber(5));
    EXPECT_TRUE(store->HasKeystrokes(5)) << "the key typed right after Record was recorded";
}

} // namespace

namespace {
using namespace sessiontest;

TEST(WindowList, EntryTexts) {
    // Numbers 1 to 9 get an & before them as a menu mnemonic, 10 and above do not, and an & in the
    // title is doubled so it shows as one.
    const std::tuple<int, const char*, const char*> cases[] = {
        {1, "H - Connected", "&1 H - Connected"},
        {9, "S on H - Connected", "&9 S on H - Connected"},
        {10, "H - Connected", "10 H - Connected"},
        {2, "R&D - Connected", "&2 R&&D - Connected"},
    };
    for (const auto& [number, title, text] : cases)
        EXPECT_EQ(WindowListEntryText(number, QString::fromLatin1(title)).toStdString(), text) << title;
}

// File > Close closes the active session window; the Window menu lists the open ones, the active one
// checked, and choosing one activates it.
TEST_F(SessionView, FileCloseAndTheWindowList) {
    // With no session window File > Close is disabled.
    EXPECT_FALSE(Frame()->Router()->IsEnabled(ID_FILE_CLOSE)) << "no session window";
    TestHost hostA, hostB;
    hostA.negotiate().start();
    hostB.negotiate().start();
    CVardaView* a = OpenWithDialog(hostA.port(), "Unisys T27", "A%d");
    ASSERT_TRUE(a && a->m_connected) << hostA.scriptError();
    CVardaView* b = OpenWithDialog(hostB.port(), "Unisys T27", "B%d");
    ASSERT_TRUE(b && b->m_connected) << hostB.scriptError();
    EXPECT_TRUE(Frame()->Router()->IsEnabled(ID_FILE_CLOSE));

    QMenu* menu = Frame()->WindowMenu();
    ASSERT_TRUE(menu);
    // Emitting aboutToShow makes the menu rebuild its list, and the checkable actions are the
    // window entries.
    auto list = [&] {
        emit menu->aboutToShow();
        std::vector<std::pair<std::string, bool>> entries;
        for (QAction* action : menu->actions())
            if (action->isCheckable())
                entries.emplace_back(action->text().toStdString(), action->isChecked());
        return entries;
    };
    const std::string titleA = "A" + std::to_string(a->m_slot) + " on 127.0.0.1 - Connected";
    const std::string titleB = "B" + std::to_string(b->m_slot) + " on 127.0.0.1 - Connected";
    using Entries = std::vector<std::pair<std::string, bool>>;
    // Entries are numbered in open order, and b, opened last and active, is the checked one.
    EXPECT_EQ(list(), (Entries{{"&1 " + titleA, false}, {"&2 " + titleB, true}}));
    // Rebuilding twice must leave two entries, not four.
    EXPECT_EQ(list().size(), 2u) << "opening the menu again does not add the list twice";

    for (QAction* action : menu->actions())
        if (action->text() == QString::fromStdString("&1 " + titleA)) action->trigger();
    EXPECT_EQ(GetActiveTermView(), a);
    EXPECT_EQ(list(), (Entries{{"&1 " + titleA, true}, {"&2 " + titleB, false}}));

    const int slot = a->m_slot;
    QPointer<CVardaView> alive(a);
    ASSERT_TRUE(Frame()->Router()->Dispatch(ID_FILE_CLOSE));
    ASSERT_TRUE(WaitUntil([&] { return alive.isNull(); }));
    EXPECT_EQ(g_connTable[slot].inUse, 0) << "its connection went with it";
    EXPECT_EQ(Frame()->m_openSessions, 1);
    // After a closes, b is renumbered to &1 and is the checked, active entry.
    EXPECT_EQ(list(), (Entries{{"&1 " + titleB, true}}));
    EXPECT_TRUE(boxes.empty());
}

} // namespace

namespace {
using namespace sessiontest;

// Typing past what the profile can hold ends the recording as Stop Recording does: notice, report, the
// Macro Manager on the macro, and the keystrokes that fitted kept.
TEST_F(SessionView, RecordingStopsWhenTheMacroIsFull) {
    TestHost host;
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    CMacro* store = theApp.m_pMacro;
    // CreateMacro returns the new record, and its number is set to 6 so recording files keystrokes
    // under it.
    store->CreateMacro(MacroName(6))->number = 6;
    Frame()->m_currentMacro = 6;
    theApp.m_macroRecording = 1;
    int managerOpenedOn = 0;
    // The timer every 10 ms closes the Macro Manager once it is the modal widget, and records
    // which row, counted from 1, it opened on.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CDlgMacros*>(QApplication::activeModalWidget())) {
            managerOpenedOn =
                static_cast<QListWidget*>(dialog->Control(CDlgMacros::IDC_MACRO_LIST))->currentRow() + 1;
            dialog->close();
        }
    });
    closer.start(10);
    // Up to 5000 characters are typed, alternating 'k' and '@', and the loop stops as soon as
    // recording turns off. The cursor goes back to 0 each time so typing never reaches the end of
    // the screen.
    for (int i = 0; i < 5000 && theApp.m_macroRecording; ++i) {
        SetScreenCursor(view->m_slot, 0);
        view->OnChar(i % 2 ? '@' : 'k', 1, 0);
        // Events are processed every 100 characters so that the timer and boxes can run while
        // typing.
        if (i % 100 == 0) QApplication::processEvents();
    }
    ASSERT_TRUE(WaitUntil([&] { return theApp.m_macroRecording == 0 && managerOpenedOn != 0; }));
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("This macro is full: the keystrokes that follow are not recorded."));
    // The second box reports the macro as set, with its number in two digits.
    EXPECT_EQ(boxes[1].text, QStringLiteral("User Macro 06 Set."));
    EXPECT_EQ(managerOpenedOn, 6);
    // More than 2000 keystrokes fitted and were kept.
    EXPECT_GT(store->FindByNumber(6)->keystrokes.size(), 2000u);
}

} // namespace

namespace {
using namespace sessiontest;

// Windows reopened from the default connections come up as a new session window does, each at the size
// of its screen in the application font, and cascade rather than cover one another.
TEST_F(ShellTest, DefaultConnectionsOpenAtTheirSizeAndCascade) {
    TestHost hostA, hostB;
    hostA.negotiate().start();
    hostB.negotiate().start();
    // Each default connection gives host, port and the TD830 type, separated by semicolons; two
    // entries open two windows at startup.
    SetProfile("Default Connections", "UserConnect001",
               ("127.0.0.1;" + std::to_string(hostA.port()) + ";TD830;;").c_str());
    SetProfile("Default Connections", "UserConnect002",
               ("127.0.0.1;" + std::to_string(hostB.port()) + ";TD830;;").c_str());
    ASSERT_TRUE(Start());
    QMdiArea* area = Frame()->MdiArea();
    ASSERT_EQ(area->subWindowList().size(), 2);
    const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::CreationOrder);
    // Sized once each view knows its cells.
    WaitUntil([&] {
        for (QMdiSubWindow* window : windows) {
            auto* view = qobject_cast<CVardaView*>(window->widget());
            if (!view || view->m_cellWidth == 0 || view->width() < 81 * view->m_cellWidth ||
                view->height() < 26 * view->m_lineHeight)
                return false;
        }
        // Once both views are at least 81 cells wide and 26 lines high, the last condition is that
        // their frames are in different places.
        return windows[0]->pos() != windows[1]->pos();
    });
    for (QMdiSubWindow* window : windows) {
        auto* view = qobject_cast<CVardaView*>(window->widget());
        ASSERT_TRUE(view);
        EXPECT_FALSE(window->isMaximized());
        EXPECT_GE(view->width(), 81 * view->m_cellWidth) << "the whole screen width shows";
        EXPECT_GE(view->height(), 26 * view->m_lineHeight) << "every row shows";
        EXPECT_GT(view->width(), view->height()) << "a screen is wider than tall";
    }
    EXPECT_NE(windows[0]->pos(), windows[1]->pos()) << "cascaded, not stacked";
    // The second window is lower and further right than the first, as a cascade places them.
    EXPECT_GT(windows[1]->x(), windows[0]->x());
    EXPECT_GT(windows[1]->y(), windows[0]->y());
}

} // namespace

namespace {
using namespace sessiontest;

std::vector<bool> HostBarEnabled() {
    // Idle update is run first so that each button's enabled state follows the active session.
    CMainFrame* frame = theApp.MainFrame();
    frame->RunIdleUpdate();
    std::vector<bool> enabled;
    for (QAction* action : frame->m_wndHostBar->ButtonActions())
        enabled.push_back(action->isEnabled());
    return enabled;
}

// The Host toolbar carries the terminal functions, enabled as the active session's family offers them,
// and its Transmit button sends the screen.
TEST_F(SessionView, HostToolbarFollowsTheActiveSessionsFamily) {
    CHiResToolBar* bar = Frame()->m_wndHostBar;
    ASSERT_TRUE(bar);
    // The toolbar holds five buttons in this order, and the enabled lists below follow the same
    // order.
    EXPECT_EQ(bar->ButtonCommands(), (std::vector<UINT>{ID_XMIT, ID_SPECIFY, ID_TOGGLE_LOCAL,
                                                        ID_TOGGLE_FORMS_MODE, ID_PRINT_SCREEN}));
    EXPECT_FALSE(bar->isVisibleTo(Frame())) << "no session, no terminal functions";

    const std::string form = T27("\x14Name:\x1F" + std::string(10, ' ') + "\x1E\x1BW");
    TestHost t27;
    t27.negotiate().sendRecord(ToBytes(form)).expectRecord().start();
    CVardaView* view = OpenWithDialog(t27.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << t27.scriptError();
    EXPECT_TRUE(bar->isVisibleTo(Frame()));
    // A T27 session has all five functions.
    EXPECT_EQ(HostBarEnabled(), (std::vector<bool>{true, true, true, true, true}));
    ASSERT_TRUE(WaitUntil([&] { return Screen(view, 0, 5) == "Name:"; })) << t27.scriptError();
    QTest::keyClicks(view, "jones");
    // Button 0 is Transmit, which sends the field as F12 does.
    bar->ButtonActions()[0]->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !t27.records().empty(); })) << t27.scriptError();
    // The ten-cell field goes whole: five letters and five spaces.
    EXPECT_EQ(t27.records()[0], ToBytes(T27("JONES     ")));

    TestHost ibm;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3278-2"};
    ibm.negotiate(options).start();
    CVardaView* ibmView = OpenWithDialog(ibm.port(), "IBM 3278");
    ASSERT_TRUE(ibmView && ibmView->m_connected) << ibm.scriptError();
    // The newest view, the IBM one, is active, so only Transmit and Print Screen stay enabled.
    EXPECT_EQ(HostBarEnabled(), (std::vector<bool>{true, false, false, false, true}))
        << "Specify, Local and Toggle Forms Mode are T27 functions";
}

// With the default layout (large images and labels) every button of every toolbar shows at the frame's
// default size: none is left behind an overflow chevron.
TEST_F(SessionView, DefaultToolbarsShowEveryButton) {
    TestHost host;
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    Frame()->showNormal();
    // At 1000 × 720 all three toolbars must lay out with every button visible.
    Frame()->resize(1000, 720);
    // Laid out once every button of the visible bars shows.
    WaitUntil([&] {
        // The wait ends once every bar is visible and each of its buttons has a widget that shows.
        for (CHiResToolBar* bar : {Frame()->m_wndToolBar, Frame()->m_wndHostBar, Frame()->m_wndMacroBar})
            for (QAction* action : bar->ButtonActions())
                if (!bar->isVisible() || !bar->widgetForAction(action) ||
                    !bar->widgetForAction(action)->isVisible())
                    return false;
        return true;
    });
    // The default layout has large icons and text labels, which make the buttons widest.
    ASSERT_TRUE(Frame()->m_wndToolBar->m_largeIcons && Frame()->m_wndToolBar->m_textLabels);
    for (CHiResToolBar* bar : {Frame()->m_wndToolBar, Frame()->m_wndHostBar, Frame()->m_wndMacroBar}) {
        ASSERT_TRUE(bar->isVisible()) << bar->windowTitle().toStdString();
        for (QAction* action : bar->ButtonActions()) {
            QWidget* button = bar->widgetForAction(action);
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->isVisible())
                << bar->windowTitle().toStdString() << ": " << action->text().toStdString() << " hidden";
        }
    }
}

} // namespace

namespace {
using namespace sessiontest;

// Cursor Up from the top row goes to the last row and Cursor Down from the last row to the top one, on a
// screen of any height the rows setting gives.
TEST_F(SessionView, CursorUpAndDownWrapAtTheScreensOwnHeight) {
    // g_screenRows is global and set back at the end for later tests.
    const int before = g_screenRows;
    // Both hosts are kept for the whole test, so the first session stays connected while the
    // second opens.
    TestHost hosts[2];
    for (int i = 0; i < 2; ++i) {
        const int rows = i == 0 ? 20 : 30;
        SCOPED_TRACE(std::to_string(rows) + " rows");
        g_screenRows = rows;
        TestHost& host = hosts[i];
        host.negotiate().start();
        CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
        ASSERT_TRUE(view && view->m_connected) << host.scriptError();
        const int slot = view->m_slot;
        SetScreenCursor(slot, 7);
        QTest::keyClick(view, Qt::Key_Up);
        // For 20 rows the cursor goes from 7 to 19 × 80 + 7 = 1527, and for 30 rows to 29 × 80 + 7
        // = 2327.
        EXPECT_EQ(GetScreenCursor(slot), (rows - 1) * 80 + 7);
        QTest::keyClick(view, Qt::Key_Down);
        // Cursor Down from the last row comes back to offset 7 in row 0.
        EXPECT_EQ(GetScreenCursor(slot), 7);
    }
    g_screenRows = before;
}

// In a 3270 session the keypad plus, which the 3270 map leaves free, types nothing, while the plus of the
// main keys types "+": the host reads only the latter.
TEST_F(SessionView, KeypadPlusTypesNothingInA3270Field) {
    using namespace ibm3270test;
    TestHost host;
    // OpenIbm3270Login opens the session on a 3270 login whose field starts at offset 10.
    CVardaView* view = OpenIbm3270Login(host);
    ASSERT_TRUE(view);
    QTest::keyClicks(view, "ab");
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    QTest::keyClick(view, Qt::Key_Plus);
    QTest::keyClicks(view, "c");
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !host.records().empty(); })) << host.scriptError();
    // The keypad plus typed nothing, so the field holds AB+C and A gets 10 + 4 = 14.
    EXPECT_EQ(host.records()[0], ToBytes("\x7D" + A(14) + SBA(10) + E("AB+C")));
    ExpectSessionEndsWhenHostCloses(host);
}

// Ctrl+P and Ctrl+V of the main window reach the active session: Print with its dialog, and Paste of the
// clipboard at the cursor.
TEST_F(SessionView, CtrlPPrintsAndCtrlVPastesInTheActiveSession) {
    TestHost host;
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == view; }));
    int dialogs = 0;
    // The default-printer hook returns false, so Print goes to its dialog. The dialog hook counts
    // the calls and also returns false, so nothing is printed.
    SetDefaultPrinterHook([](QPrinter*) { return false; });
    SetPrintDialogHook([&](QPrinter*) {
        ++dialogs;
        return false;
    });
    // Idle update is run before each key, so the commands are enabled for the active session.
    Frame()->RunIdleUpdate();
    QTest::keyClick(view, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(WaitUntil([&] { return dialogs == 1; })) << "Ctrl+P asks how to print";
    SetPrintDialogHook(nullptr);
    SetDefaultPrinterHook(nullptr);

    // Paste reads the system clipboard, which is cleared at the end for later tests.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    // The text is pasted at offset 400, row 5, column 0.
    SetScreenCursor(view->m_slot, 400);
    Frame()->RunIdleUpdate();
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    // The screen is shown on failure. Pasted text keeps its case as typed.
    EXPECT_TRUE(WaitUntil([&] { return Screen(view, 400, 6) == "pasted"; })) << Screen(view, 400, 6);
    QGuiApplication::clipboard()->clear();
}

} // namespace

namespace {
using namespace sessiontest;

// The program started with a document on its command line, against the test host: a session text opens
// its session as written, without asking; a launch file, which names no host, asks with the New
// Connection dialog and connects where the user says.
TEST_F(ShellTest, CommandLineDocumentOpensItsSession) {
    struct Case {
        const char* what;
        bool sessionText;
    };
    // Each case starts the program with a single document: the session text, which opens without
    // the dialog, or the launch file, which asks once.
    for (const Case c : {Case{"session text", true}, Case{"launch file", false}}) {
        boxes.clear();
        TestHost host;
        NegotiationOptions options;
        options.terminalTypes = {"IBM-3278-2"};
        host.negotiate(options).start();
        const std::string sessionText = "Connection 127.0.0.1,4,," + std::to_string(host.port());
        // The launch file is written empty.
        const std::string launchFile = Path("site.tov");
        QFile file(QString::fromStdString(launchFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        int asked = 0;
        // The runner counts how often the dialog is asked and fills it with this host, its port
        // and the IBM 3278 emulation.
        CDialogHostname::SetRunner([&](CDialogHostname* dialog) {
            ++asked;
            dialog->HostBox()->setEditText(QStringLiteral("127.0.0.1"));
            dialog->PortEdit()->setText(QString::number(host.port()));
            dialog->EmulationBox()->setEditText(QStringLiteral("IBM 3278"));
            return IDOK;
        });
        // The runner is cleared right after start, so no later dialog is answered by it.
        const bool started = Start({c.sessionText ? sessionText : launchFile});
        CDialogHostname::SetRunner(nullptr);
        ASSERT_TRUE(started) << c.what;
        EXPECT_EQ(asked, c.sessionText ? 0 : 1) << c.what;
        EXPECT_TRUE(boxes.empty()) << c.what << ": " << (boxes.empty() ? "" : boxes[0].text.toStdString());
        CVardaView* view = GetActiveTermView();
        ASSERT_TRUE(view) << c.what << ": the session window stays open";
        EXPECT_TRUE(view->m_connected) << c.what;
        EXPECT_EQ(view->m_termType, TT_IBM3270) << c.what;
        EXPECT_EQ(view->Frame()->windowTitle().toStdString(), "127.0.0.1 - Connected") << c.what;
        // The launch-file case stores a session text built from the dialog's answers: host,
        // emulation name, empty station and port.
        EXPECT_EQ(view->GetDocument()->GetPathName(),
                  c.sessionText ? sessionText
                                : "Connection 127.0.0.1,IBM 3278,," + std::to_string(host.port()))
            << c.what;
        // The host records which terminal types the client offered, and the first must begin with
        // IBM-3278.
        EXPECT_TRUE(WaitUntil([&] { return !host.terminalTypesOffered().empty(); })) << c.what;
        EXPECT_EQ(host.terminalTypesOffered().front().rfind("IBM-3278", 0), 0u) << c.what;
        // Each case stops the program so that the next one starts fresh.
        Stop();
    }
}

} // namespace
