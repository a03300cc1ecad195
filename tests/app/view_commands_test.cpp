// The session view's mouse selection, clipboard, printing and default-connection commands, and default
// connections reopened at start-up, against the scripted test host.
#include "session_fixture.h"

#include "default_connections.h"
#include "full_disk.h"
#include "resources.h"
#include "screen_print.h"
#include "selection.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QTest>

#include <cstring>
#include <fstream>
#include <set>
#include <utility>

namespace {

using namespace sessiontest;

// Adds session opening, mouse helpers, command dispatch and message-box counting to SessionView.
// Opening helpers return nullptr on failure, so each test checks with ASSERT_TRUE(view) <<
// host.scriptError() before it uses the view.
class ViewCommands : public SessionView {
  protected:
    // The base SetUp runs first, so the printer hook is installed on a fixture that is already
    // fully set up.
    void SetUp() override {
        SessionView::SetUp();
        // No test may reach a real printer.
        SetDefaultPrinterHook([](QPrinter*) { return false; });
    }
    // Both hooks are reset before the base teardown. A print-dialog hook can capture a test's
    // locals by reference (PrintToAPdfFile captures pdf), and it must not outlive them.
    void TearDown() override {
        SetDefaultPrinterHook(nullptr);
        SetPrintDialogHook(nullptr);
        // Each test then starts without the previous test's clipboard text.
        QGuiApplication::clipboard()->clear();
        SessionView::TearDown();
    }

    // A T27 session whose screen holds the given rows (each padded to 80 columns), painted once so its cell
    // metrics are known.
    CVardaView* OpenT27(TestHost& host, const std::vector<std::string>& rows = {}) {
        // The host is given its script and started before the dialog connects to its port.
        host.negotiate().start();
        CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
        // A view that exists but never connected counts as a failure, just like a missing view.
        if (!view || !view->m_connected) return nullptr;
        char* screen = nullptr;
        char* status = nullptr;
        // GetScreenPointers returns 0 on success. The rows are then written straight into the
        // session's screen buffer at 80 bytes per row.
        if (GetScreenPointers(view->m_pConn, &screen, &status) != 0) return nullptr;
        // The copy uses each row's byte size, not a C string, so an embedded NUL such as the one
        // in "QRSTU\0WXYZ" reaches the screen. Rows longer than 80 bytes are cut to 80.
        for (size_t r = 0; r < rows.size(); ++r)
            std::memcpy(screen + r * 80, rows[r].data(), std::min<size_t>(rows[r].size(), 80));
        // The first paint measures the cells.
        EXPECT_TRUE(WaitUntil([&] { return view->m_cellWidth > 0; })) << "painted";
        // Without a measured cell width, CellPoint would put every column at the same point. A
        // view that never painted is therefore returned as nullptr.
        return view->m_cellWidth > 0 ? view : nullptr;
    }

    // An IBM session whose host accepts only the given terminal type.
    CVardaView* OpenIbm(TestHost& host, const char* terminalType, const char* emulation,
                        const char* station = "") {
        // With a single terminal type offered, negotiation can end only in that type. The
        // emulation chosen in the dialog must match it.
        NegotiationOptions options;
        options.terminalTypes = {terminalType};
        host.negotiate(options).start();
        CVardaView* view = OpenWithDialog(host.port(), emulation, station);
        // Same rule as OpenT27: only a connected view is returned.
        return view && view->m_connected ? view : nullptr;
    }

    // The client point in the middle of a cell, nudged by dx pixels.
    static QPoint CellPoint(CVardaView* view, int col, int row, int dx = 0) {
        // Worked example: with m_leftMargin 4 and m_cellWidth 10, column 10 gives x = 4 + 100 + 5
        // = 109. The nudge dx moves only x; y is always the middle of the row.
        return QPoint(view->m_leftMargin + col * view->m_cellWidth + view->m_cellWidth / 2 + dx,
                      view->m_topMargin + row * view->m_lineHeight + view->m_lineHeight / 2);
    }
    // A drag is a press, one move and a release, all sent synchronously to the view.
    static void Drag(CVardaView* view, QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        // The move reports no button changing (Qt::NoButton) while the left button is held
        // (Qt::LeftButton in buttons). This is how a move during a drag arrives, so the view
        // extends a selection instead of seeing a hover.
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    }
    // Goes through the frame's router, as a menu command would. The result says whether any
    // handler took the id.
    bool Dispatch(UINT id) { return Frame()->Router()->Dispatch(id); }
    // toStdString gives UTF-8, so expected strings are written as UTF-8 too.
    static std::string ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }
    // The brace order must match struct_selection's field order: columns first, then rows.
    static struct_selection SelectionOf(const CVardaView* view) {
        return {view->m_selCol1, view->m_selCol2, view->m_selRow1, view->m_selRow2};
    }
    // Counts only boxes whose text matches exactly. This lets a test count one kind of box among
    // others.
    int CountBoxes(const char* text) const {
        int n = 0;
        for (const MessageBoxCall& call : boxes)
            n += call.text == QLatin1String(text) ? 1 : 0;
        return n;
    }
};

// Precondition: text has at most 80 characters. It is padded with blanks to one full screen row.
std::string Row(const std::string& text) {
    return text + std::string(80 - text.size(), ' ');
}

// Selection and copy form a rectangle: the drag's columns and rows, whichever way round they were
// dragged.
TEST_F(ViewCommands, DragSelectsABlockAndCopyPutsItOnTheClipboard) {
    TestHost host;
    CVardaView* view = OpenT27(host, {Row("row zero"), Row(""), Row("0123456789ABCDEF"),
                                      Row("abcdefghijklmnop"), std::string("QRSTU\0WXYZ", 10) + Row("")});
    ASSERT_TRUE(view) << host.scriptError();
    // The drag runs backwards in columns (10 to 5). The fields below keep the drag's own start and
    // end.
    Drag(view, CellPoint(view, 10, 2), CellPoint(view, 5, 4));
    EXPECT_EQ(view->m_selCol1, 10);
    EXPECT_EQ(view->m_selRow1, 2);
    EXPECT_EQ(view->m_selCol2, 5);
    EXPECT_EQ(view->m_selRow2, 4);
    ASSERT_TRUE(Dispatch(ID_EDIT_COPY));
    // Columns 5-10 of rows 2-4: "56789A", "fghijk", then row 4, whose NUL at column 5 copies as a
    // blank.
    EXPECT_EQ(ClipboardText(), "56789A\nfghijk\n WXYZ ");

    // Dragging past the screen's edge selects up to the edge.
    Drag(view, CellPoint(view, 70, 1), QPoint(view->width() + 500, view->height() + 500));
    // Clamped to the last column of an 80-column row and to the session's last row.
    EXPECT_EQ(view->m_selCol2, 79);
    EXPECT_EQ(view->m_selRow2, view->m_pConn->rows - 1);
}

// The clipboard gets the characters the screen draws: the screen's bytes 0x80-0x9F are Windows-1252
// characters, not the C1 control codes Latin-1 would make of them.
TEST_F(ViewCommands, CopyGivesTheCharactersTheScreenDraws) {
    // The drag covers columns 0-18, exactly the 19 bytes of the row, so no padding blank is
    // copied.
    TestHost host;
    CVardaView* view = OpenT27(host, {Row("\x80 \x93quoted\x94 \x99 \x8A caf\xE9")});
    ASSERT_TRUE(view) << host.scriptError();
    Drag(view, CellPoint(view, 0, 0), CellPoint(view, 18, 0));
    ASSERT_TRUE(Dispatch(ID_EDIT_COPY));
    EXPECT_EQ(ClipboardText(), "\u20AC \u201Cquoted\u201D \u2122 \u0160 caf\u00E9"); // UTF-8
}

// Row layout: "Name:" in columns 0-4 and a 0x1f at 5, then the field "Smith     " in 6-15 and a
// 0x1e at 16. Next come "  Town:" in 17-23 and a 0x1f at 24, then the field "Bath      " in 25-34
// and a 0x1e at 35.
TEST_F(ViewCommands, ClicksMoveTheCursorToTheFieldStartAndDoubleClicksSelectTheField) {
    TestHost host;
    CVardaView* view = OpenT27(host, {Row("Name:\x1f"
                                          "Smith     \x1e  Town:\x1f"
                                          "Bath      \x1e")});
    ASSERT_TRUE(view) << host.scriptError();
    const int slot = view->m_slot;
    // The click behaviour checked below is tested in this page mode.
    SetPageMode(slot, PAGE_FORMS_US);
    // Cursor position 500 is in neither field, so any move made by a click shows.
    SetScreenCursor(slot, 500);

    // A press and release with a 1-pixel jitter is a click: no selection, cursor to the field start.
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 9, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 9, 0, 1));
    // Column 9 lies in the field that begins at column 6.
    EXPECT_EQ(GetScreenCursor(slot), 6);
    int l, t, r, b;
    // GetSelectionBounds returns false when there is no selection: the jittered click selected
    // nothing.
    EXPECT_FALSE(GetSelectionBounds(SelectionOf(view), 24, &l, &t, &r, &b));

    // Outside every field, and on the status line below the screen, a click leaves the cursor.
    for (QPoint p : {CellPoint(view, 18, 0), CellPoint(view, 3, 24), QPoint(view->width() - 1, 2)}) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, p);
        EXPECT_EQ(GetScreenCursor(slot), 6) << p.x() << "," << p.y();
    }

    // A double-click selects the field; the release after it is a click.
    SetScreenCursor(slot, 500);
    // As the desktop delivers it: a click, then a press, the double-click and a release.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 30, 0));
    // The click before the double-click moved the cursor to 25. Resetting it shows that the
    // double-click itself does not move the cursor.
    SetScreenCursor(slot, 500);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 30, 0));
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 30, 0));
    // The cursor has not moved yet: selection and cursor move take effect at the release.
    EXPECT_EQ(GetScreenCursor(slot), 500);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 30, 0));
    // The selection is the whole field, columns 25-34, not the text up to the clicked column.
    EXPECT_EQ(view->m_selCol1, 25);
    EXPECT_EQ(view->m_selCol2, 34);
    EXPECT_EQ(view->m_selRow1, 0);
    EXPECT_EQ(view->m_selRow2, 0);
    EXPECT_EQ(GetScreenCursor(slot), 25);
    ASSERT_TRUE(Dispatch(ID_EDIT_COPY));
    // The field's trailing blanks are part of the copied text.
    EXPECT_EQ(ClipboardText(), "Bath      ");
}

// Middle-click paste: a block dragged or a field double-clicked with the mouse is offered as the primary
// selection, as the text that Copy puts on the clipboard (a secure field's characters as blanks); a click
// offers nothing.
TEST_F(ViewCommands, AMouseSelectionBecomesThePrimarySelection) {
    // Records every text offered as the primary selection, in order.
    std::vector<std::string> offered;
    // The sink captures offered by reference, so it is reset at the end whether or not the session
    // opened.
    SetPrimarySelectionSink([&](const QString& text) { offered.push_back(text.toStdString()); });
    TestHost host;
    // Row 1 holds "pw:", then 0x19 at column 3, "SECRET" in 4-9 and 0x17 at 10. After that come
    // "ok  " in 11-14, 0x1f at 15, "field" in 16-20 and 0x1e at 21.
    CVardaView* view = OpenT27(host, {Row("user:\x1f"
                                          "jones     \x1e"),
                                      Row("pw:\x19"
                                          "SECRET\x17"
                                          "ok  \x1f"
                                          "field\x1e")});
    // The test uses if instead of ASSERT so that a failed open still reaches the sink reset, which
    // is needed before offered goes out of scope.
    if (view) {
        Drag(view, CellPoint(view, 0, 0), CellPoint(view, 15, 1));
        ASSERT_TRUE(Dispatch(ID_EDIT_COPY));
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0], ClipboardText());
        // Row 1 copies as "pw:", 8 blanks (the control bytes and SECRET), "ok" and 3 blanks.
        EXPECT_EQ(offered[0], "user: jones     \npw:        ok   ");

        SetPageMode(view->m_slot, PAGE_FORMS_US);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 8, 0));
        EXPECT_EQ(offered.size(), 1u) << "a click is no selection";

        // Column 17 lies inside "field" (columns 16-20). The offer is the field alone, without the
        // following control byte.
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 17, 1));
        QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 17, 1));
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, CellPoint(view, 17, 1));
        ASSERT_EQ(offered.size(), 2u);
        EXPECT_EQ(offered[1], "field");
    }
    SetPrimarySelectionSink(nullptr);
    // This check runs only after the sink is reset, so a failure here cannot leave the sink
    // capturing a dead local.
    ASSERT_TRUE(view) << host.scriptError();
}

// Copy with no selection still replaces the clipboard: "old" becomes empty text.
TEST_F(ViewCommands, SelectAllCopiesTheStandardScreenAndNoSelectionCopiesNothing) {
    TestHost host;
    CVardaView* view = OpenT27(host, {Row("first"), Row("second")});
    ASSERT_TRUE(view) << host.scriptError();
    QGuiApplication::clipboard()->setText("old");
    ASSERT_TRUE(Dispatch(ID_EDIT_COPY));
    EXPECT_EQ(ClipboardText(), "");

    ASSERT_TRUE(Dispatch(ID_EDIT_SELECT_ALL));
    ASSERT_TRUE(Dispatch(ID_EDIT_COPY));
    std::string text = ClipboardText();
    // 24 rows of 80 characters with a newline between each: 1920 + 23 = 1943.
    ASSERT_EQ(text.size(), 1943u);
    // 87 = the 80-character first row + newline + the 6 characters of "second".
    EXPECT_EQ(text.substr(0, 87), Row("first") + "\nsecond");
    EXPECT_TRUE(boxes.empty());

    // Transmitting clears the selection.
    QTest::keyClick(view, Qt::Key_F12);
    // Transmitting with F12 leaves m_selRow2 at SELECTION_NONE.
    EXPECT_EQ(view->m_selRow2, SELECTION_NONE);
}

// CRLF, LF alone and CR alone each move typing to the next 80-column row (offsets 80, 160, 240). A
// tab is dropped.
TEST_F(ViewCommands, PasteTypesTheTextOrRefusesIt) {
    TestHost host;
    CVardaView* view = OpenT27(host);
    ASSERT_TRUE(view) << host.scriptError();
    const int slot = view->m_slot;
    SetScreenCursor(slot, 0);
    QGuiApplication::clipboard()->setText("AB\r\nCD\tx\nyz\rw");
    ASSERT_TRUE(Dispatch(ID_EDIT_PASTE));
    EXPECT_EQ(Screen(view, 0, 3), "AB ");
    EXPECT_EQ(Screen(view, 80, 4), "CDx ") << "the tab is skipped";
    EXPECT_EQ(Screen(view, 160, 3), "yz ") << "a line ended by LF alone breaks too";
    EXPECT_EQ(Screen(view, 240, 2), "w ") << "and one ended by CR alone";
    EXPECT_TRUE(boxes.empty());

    // One character more than the screen holds: refused whole.
    const int size = view->m_pConn->screenSize;
    QGuiApplication::clipboard()->setText(QString(size + 1, QLatin1Char('Q')));
    ASSERT_TRUE(Dispatch(ID_EDIT_PASTE));
    EXPECT_EQ(CountBoxes(kPasteTooMuch), 1);
    EXPECT_EQ(Screen(view, 0, 3), "AB ");
    // The refused paste leaves the cursor just after the 'w' typed at offset 240.
    EXPECT_EQ(GetScreenCursor(slot), 241);

    // Exactly as long as the screen: typed.
    QGuiApplication::clipboard()->setText(QString(size, QLatin1Char('Q')));
    ASSERT_TRUE(Dispatch(ID_EDIT_PASTE));
    EXPECT_EQ(CountBoxes(kPasteTooMuch), 1);
    EXPECT_EQ(Screen(view, 0, 3), "QQQ");

    // Empty clipboard text gives kPasteNothing. A clipboard holding only an image gives
    // kPasteNoText. Together they make 2 boxes.
    QGuiApplication::clipboard()->setText(QString());
    ASSERT_TRUE(Dispatch(ID_EDIT_PASTE));
    // setMimeData takes ownership of the object, so the test does not delete it.
    auto* image = new QMimeData;
    image->setData("image/png", QByteArray("\x89PNG"));
    QGuiApplication::clipboard()->setMimeData(image);
    ASSERT_TRUE(Dispatch(ID_EDIT_PASTE));
    EXPECT_EQ(CountBoxes(kPasteNothing) + CountBoxes(kPasteNoText), 2);
    EXPECT_EQ(CountBoxes(kPasteNoText), 1) << "an image is no text";
}

// The dialog hook stands in for the user: it points the printer at a PDF file and returns true as
// an accepted dialog.
TEST_F(ViewCommands, PrintToAPdfFileAndWithoutAPrinter) {
    TestHost host;
    CVardaView* view = OpenT27(host, {Row("PRINTED SCREEN"), Row("second row")});
    ASSERT_TRUE(view) << host.scriptError();
    const QString pdf = QString::fromStdString(Path("screen.pdf"));
    QString docName;
    SetPrintDialogHook([&](QPrinter* printer) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
    });
    ASSERT_TRUE(Dispatch(ID_FILE_PRINT));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file always starts with the "%PDF-" header.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    EXPECT_GT(file.size(), 1000);
    file.close();

    // Cancelling the dialog prints nothing and says nothing.
    QFile::remove(pdf);
    // Returning false acts as Cancel in the print dialog.
    SetPrintDialogHook([](QPrinter*) { return false; });
    ASSERT_TRUE(Dispatch(ID_FILE_PRINT));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(boxes.empty());

    // The toolbar's print goes to the default printer, which this machine does not have.
    ASSERT_TRUE(view->ExecuteCommand(ID_PRINT_SCREEN));
    EXPECT_EQ(CountBoxes(kNoPrinterText), 1);
}

// The printed page as the printer gets it, drawn on an image of a 300-dpi page.
QImage PrintedPage(CVardaView* view) {
    // 2550 pixels at 300 dpi is 8.5 inches wide. 11811 dots per metre is 300 / 0.0254. Magenta
    // fill marks any part of the page left unpainted.
    QImage page(2550, 1200, QImage::Format_RGB32);
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::magenta);
    QPainter painter(&page);
    // The page is drawn as a printer would get it; the callback receives the printer cell width
    // and line height.
    PaintPrintedPage(painter, &page, [view](QPainter& p, int w, int h) { view->PaintForPrinter(p, w, h); });
    return page;
}

// The cell width and line height of the printer font on that page.
std::pair<int, int> PrintedCell() {
    // The callback draws nothing and only records the cell size the page painter computes, so the
    // two checks below can find glyph positions on the printed page.
    int cellWidth = 0, lineHeight = 0;
    QImage probe(2550, 1200, QImage::Format_RGB32);
    probe.setDotsPerMeterY(11811);
    QPainter painter(&probe);
    PaintPrintedPage(painter, &probe, [&](QPainter&, int w, int h) {
        cellWidth = w;
        lineHeight = h;
    });
    return {cellWidth, lineHeight};
}

// m_printBlackOnWhite is application-wide. The test sets it explicitly and leaves it at 1 when
// done.
TEST_F(ViewCommands, PrintedPageIsBlackOnWhiteUnlessAskedForColours) {
    TestHost host;
    CVardaView* view = OpenT27(host, {Row("Secret:\x19"
                                          "hidden\x17 shown")});
    ASSERT_TRUE(view) << host.scriptError();
    theApp.m_printBlackOnWhite = 1;
    QImage page = PrintedPage(view);
    int dark = 0, coloured = 0;
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) {
            QColor c = page.pixelColor(x, y);
            // A grey pixel has equal channels. A spread above 8 counts as colour, so leftover
            // magenta margins would also count.
            coloured +=
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 8;
            dark += c.lightness() < 100;
        }
    EXPECT_EQ(coloured, 0) << "no colour at all, the margins included";
    EXPECT_GT(dark, 100) << "the characters are printed";

    // The 300-dpi printer font is 42 units high: the second line starts that far below the first.
    LOGFONT lf = PrinterLogFont(300);
    // Printer font height at 300 dpi.
    EXPECT_EQ(lf.lfHeight, 42);

    // The secure field's characters are not printed: its cells stay white.
    const std::pair<int, int> cell = PrintedCell();
    const int cellWidth = cell.first, lineHeight = cell.second;
    // Counts dark pixels in the first printed line between two columns. "Secret" lies in 0-5,
    // "hidden" in 8-13 and "shown" in 16-20.
    auto inkIn = [&](int firstCol, int lastCol) {
        int ink = 0;
        for (int y = view->m_lineHeight; y < view->m_lineHeight + lineHeight; ++y)
            for (int x = view->m_cellWidth + firstCol * cellWidth;
                 x < view->m_cellWidth + (lastCol + 1) * cellWidth; ++x)
                ink += page.pixelColor(x, y).lightness() < 100;
        return ink;
    };
    EXPECT_GT(inkIn(0, 5), 0) << "Secret";
    EXPECT_EQ(inkIn(8, 13), 0) << "hidden";
    EXPECT_GT(inkIn(16, 20), 0) << "shown";

    theApp.m_printBlackOnWhite = 0;
    QImage colours = PrintedPage(view);
    // Pixel (2500, 1150) lies near the page's bottom-right corner, far from any character.
    EXPECT_EQ(RefFromColor(colours.pixelColor(2500, 1150)), theApp.m_attrBack[0])
        << "the whole area around the screen takes the state-0 background";
    theApp.m_printBlackOnWhite = 1;
}

// Each case opens a session with a single accepted terminal type and an emulation that matches it.
TEST_F(ViewCommands, NonDisplayFieldsAndAttributesCopyAndPrintAsBlanks) {
    struct Case {
        const char *terminalType, *emulation;
    } const cases[] = {{"IBM-3278-2", "IBM 3278"}, {"IBM-3179-2", "IBM 5250"}};
    // Both sessions stay open to the end: a host that goes closes its window.
    TestHost hosts[2];
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        TestHost& host = hosts[i];
        SCOPED_TRACE(c.emulation);
        CVardaView* view = OpenIbm(host, c.terminalType, c.emulation);
        ASSERT_TRUE(view) << host.scriptError();
        ASSERT_TRUE(WaitUntil([&] { return view->m_cellWidth > 0; })) << "painted";
        char* screen = nullptr;
        char* status = nullptr;
        ASSERT_EQ(GetScreenPointers(view->m_pConn, &screen, &status), 0);
        // 1920 = 24 × 80: the whole standard screen becomes zero bytes before the row is written.
        std::memset(screen, 0, 1920);
        const std::string row = "\xA0Password:\x8C"
                                "SECRET\xB0"
                                "after";
        // The expected copy below shows the bytes at columns 0, 10 and 17, and SECRET in 11-16,
        // turning into blanks. "Password:" sits in 1-9 and "after" in 18-22.
        std::memcpy(screen, row.data(), row.size());

        ASSERT_TRUE(Dispatch(ID_EDIT_SELECT_ALL));
        ASSERT_TRUE(Dispatch(ID_EDIT_COPY));
        QString text = QGuiApplication::clipboard()->text();
        ASSERT_EQ(text.size(), 1943);
        EXPECT_EQ(text.left(81).toStdString(), Row(" Password:" + std::string(8, ' ') + "after") + "\n");
        // Every copied character, the zeroed cells included, must be a newline or printable ASCII.
        for (QChar ch : text)
            EXPECT_TRUE(ch == QLatin1Char('\n') || (ch.unicode() >= 32 && ch.unicode() < 127))
                << int{ch.unicode()};

        // Printed in colour with the selection on: the field's cells hold no character.
        theApp.m_printBlackOnWhite = 0;
        QImage page = PrintedPage(view);
        theApp.m_printBlackOnWhite = 1;
        const std::pair<int, int> cell = PrintedCell();
        const int cellWidth = cell.first, lineHeight = cell.second;
        // Counts distinct pixel values in a printed band. A single value means only background was
        // drawn, so no glyph is there.
        auto marksIn = [&](int firstCol, int lastCol) {
            std::set<QRgb> shades;
            for (int y = view->m_lineHeight; y < view->m_lineHeight + lineHeight; ++y)
                for (int x = view->m_cellWidth + firstCol * cellWidth;
                     x < view->m_cellWidth + (lastCol + 1) * cellWidth; ++x)
                    shades.insert(page.pixel(x, y));
            return shades.size();
        };
        EXPECT_GT(marksIn(1, 9), 1u) << "Password";
        EXPECT_EQ(marksIn(11, 16), 1u) << "SECRET";
        EXPECT_GT(marksIn(18, 22), 1u) << "after";
    }
}

// A default-constructed view with no connection is the third case.
TEST_F(ViewCommands, FunctionCommandsFollowTheTerminalType) {
    TestHost t27Host;
    CVardaView* t27 = OpenT27(t27Host);
    ASSERT_TRUE(t27) << t27Host.scriptError();
    TestHost ibmHost;
    CVardaView* ibm = OpenIbm(ibmHost, "IBM-3278-2", "IBM 3278");
    ASSERT_TRUE(ibm) << ibmHost.scriptError();
    CVardaView unconnected;

    struct Case {
        CVardaView* view;
        bool enabled;
    } const cases[] = {{t27, true}, {ibm, false}, {&unconnected, false}};
    for (const Case& c : cases)
        for (UINT id : {ID_SPECIFY, ID_TOGGLE_LOCAL, ID_TOGGLE_FORMS_MODE}) {
            CCmdUI ui(id);
            // UpdateCommand returns true when the view handles the id. m_enabled stays empty
            // unless the handler sets it.
            ASSERT_TRUE(c.view->UpdateCommand(&ui));
            EXPECT_EQ(ui.m_enabled, std::optional<bool>(c.enabled))
                << id << " on type " << GetTermType(c.view->m_slot);
        }
    // These four ids are disabled even on a T27 session.
    for (UINT id : {32888u, 32889u, 32920u, 32931u}) {
        CCmdUI ui(id);
        ASSERT_TRUE(t27->UpdateCommand(&ui));
        EXPECT_EQ(ui.m_enabled, std::optional<bool>(false));
    }
    // Setting default connections stays enabled even on a view without a connection.
    CCmdUI always(ID_SET_DEFAULT_CONNECTIONS);
    ASSERT_TRUE(unconnected.UpdateCommand(&always));
    EXPECT_EQ(always.m_enabled, std::optional<bool>(true));
}

TEST_F(ViewCommands, CandeSwitchReachesOpenSessions) {
    TestHost host;
    CVardaView* view = OpenT27(host);
    ASSERT_TRUE(view) << host.scriptError();
    // The loop ends with 0, so the global CANDE switch is left off for later tests.
    for (int on : {1, 0}) {
        g_doCandeEditing = on;
        theApp.ApplyCandeEditing();
        EXPECT_EQ(view->m_pConn->candeMode, on);
    }
}

TEST_F(ViewCommands, SetAndDeleteDefaultConnections) {
    TestHost first;
    CVardaView* t27 = OpenT27(first);
    ASSERT_TRUE(t27) << first.scriptError();
    TestHost second;
    CVardaView* ibm = OpenIbm(second, "IBM-3179-2", "IBM 5250", "WS%d");
    ASSERT_TRUE(ibm) << second.scriptError();
    // A row for a key with no open session must be cleared by Set.
    SetProfile("Default Connections", "UserConnect012", "stale;23;;;");

    ASSERT_TRUE(Dispatch(ID_SET_DEFAULT_CONNECTIONS));
    EXPECT_TRUE(HasBox(kDefaultConnsSavedText, "VESK Authoring Tool"));
    const std::string key1 = DefaultConnKey(t27->m_slot), key2 = DefaultConnKey(ibm->m_slot);
    EXPECT_EQ(ProfileValue("Default Connections", key1.c_str()),
              "127.0.0.1;" + std::to_string(first.port()) + ";TD830;" + t27->m_device + ";");
    EXPECT_EQ(ProfileValue("Default Connections", key2.c_str()),
              "127.0.0.1;" + std::to_string(second.port()) + ";5250;" + ibm->m_device + ";");
    EXPECT_EQ(ProfileValue("Default Connections", "UserConnect012"), "");

    ASSERT_TRUE(Dispatch(ID_DELETE_DEFAULT_CONNECTIONS));
    EXPECT_TRUE(HasBox(kDefaultConnsDeletedText, "VESK Authoring Tool"));
    // Delete clears every row from 1 to DEFAULT_CONN_ROWS, not only the ones Set wrote.
    for (int n = 1; n <= DEFAULT_CONN_ROWS; ++n)
        EXPECT_EQ(ProfileValue("Default Connections", DefaultConnKey(n).c_str()), "") << n;
}

// On a full disk the connections are not saved, and the box says so instead of saying they were.
TEST_F(ViewCommands, DefaultConnectionsOntoAFullDiskAreNotSaidToBeSaved) {
    TestHost host;
    CVardaView* t27 = OpenT27(host);
    ASSERT_TRUE(t27) << host.scriptError();
    // The profile is padded past 64 << 10 = 65536 bytes, the same figure FullDisk is given.
    PadPast(Profile(), 64 << 10);
    const std::string before = ProfileValue("Default Connections", DefaultConnKey(t27->m_slot).c_str());
    for (UINT command : {ID_SET_DEFAULT_CONNECTIONS, ID_DELETE_DEFAULT_CONNECTIONS}) {
        SCOPED_TRACE(command);
        // Cleared for each command, so exactly one box belongs to it.
        boxes.clear();
        {
            // FullDisk lives only for the dispatch; the checks below run after it is gone.
            FullDisk full(64 << 10);
            ASSERT_TRUE(Dispatch(command));
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.toStdString().find("could not be saved"), std::string::npos)
            << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
        // Neither Set nor Delete changes the stored row when the write fails.
        EXPECT_EQ(ProfileValue("Default Connections", DefaultConnKey(t27->m_slot).c_str()), before);
    }
}

// Start-up opens one session per valid row, in key order, without the New Connection dialog.
class DefaultConnectionsAtStartup : public ShellTest {};

// Rows 002 and 007 are valid. Row 004 has an empty host and opens nothing, which leaves two views
// in key order.
TEST_F(DefaultConnectionsAtStartup, EachValidRowOpensASession) {
    TestHost t27Host;
    t27Host.negotiate().start();
    TestHost ibmHost;
    NegotiationOptions options;
    options.terminalTypes = {"IBM-3278-2"};
    ibmHost.negotiate(options).start();
    // Ephemeral ports lie above 32767, so these rows also show that such ports reopen.
    const std::string t27Row = "127.0.0.1;" + std::to_string(t27Host.port()) + ";TD830;DFT1;";
    const std::string ibmRow = "127.0.0.1;" + std::to_string(ibmHost.port()) + ";3270;;";
    SetProfile("Default Connections", "UserConnect002", t27Row.c_str());
    SetProfile("Default Connections", "UserConnect004", ";23;TD830;;");
    SetProfile("Default Connections", "UserConnect007", ibmRow.c_str());
    // Any dialog fails the test. Returning IDCANCEL keeps start-up from blocking on it.
    CDialogHostname::SetRunner([](CDialogHostname*) {
        ADD_FAILURE() << "no dialog for a default connection";
        return IDCANCEL;
    });
    ASSERT_TRUE(Start());
    CDialogHostname::SetRunner(nullptr);

    ASSERT_EQ(g_viewList.size(), 2u);
    CVardaView* first = g_viewList[0];
    CVardaView* second = g_viewList[1];
    // Sessions connect after Start returns. Waiting for both terminal types avoids checking them
    // too early.
    ASSERT_TRUE(
        WaitUntil([&] { return GetTermType(first->m_slot) != 0 && GetTermType(second->m_slot) != 0; }));
    EXPECT_TRUE(first->m_connected && second->m_connected);
    EXPECT_EQ(first->m_port, t27Host.port());
    EXPECT_STREQ(first->m_device, "DFT1");
    EXPECT_EQ(GetTermType(first->m_slot), TT_TD830);
    EXPECT_EQ(second->m_port, ibmHost.port());
    EXPECT_EQ(GetTermType(second->m_slot), TT_IBM3270);
    // The count of default connections is used up at start-up.
    EXPECT_EQ(theApp.m_defaultConnCount, 0) << "later windows ask for their connection again";
    EXPECT_TRUE(boxes.empty());
}

} // namespace
