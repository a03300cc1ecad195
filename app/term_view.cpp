/*
 * Runs a session window: the widget starts a connection from its document's session text, the New
 * Connection dialog or the current default-connection row, polls the engine on a timer of its own
 * slot, paints the screen through one picture builder per emulation and turns keys into terminal
 * functions and typed characters. Each view joins g_viewList and stays the newest view until it
 * first paints a connected screen, which keeps the other views from acting on size changes
 * meanwhile. Terminal work is left to PerformTermFunction and TypeCharacter, and the view applies
 * the repaint they return. OnDestroy, guarded to run once, releases the engine slot and the shared
 * session count.
 */
#include "term_view.h"

#include "child_frame.h"
#include "dlg_hostname.h"
#include "gui_convert.h"
#include "gui_handles.h"
#include "gui_messagebox.h"
#include "gui_timers.h"
#include "key_maps.h"
#include "key_translate.h"
#include "macro.h"
#include "mainframe.h"
#include "screen_fonts.h"
#include "term_functions.h"
#include "vardaapp.h"
#include "virtual_keys.h"
#include "wnd_rec_warn.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>

// Every live view; OnSize repaints all of them after a font change, since the font is shared
// through theApp.
std::vector<CVardaView*> g_viewList;
// 1 from a view's construction until it first paints a connected screen; while it is 1, OnSize of
// any view other than g_pNewestView returns early.
int MakNewView;
CVardaView* g_pNewestView;
// 1 while Ctrl has been pressed with no other key after it; such a Ctrl is looked up as a function
// when it is released.
int g_ctrlAlone;
// Called for the Print Screen function with this view and false.
std::function<void(CVardaView*, bool)> g_viewPrintScreen;

namespace {
const char* const kConnectFailedText = "I was unable to connect to the host.";
const char* const kConnectFailedCaption = "Unable to connect to host";
const char* const kConnectionClosedText = "The connection to the host closed";
const char* const kConnectionClosedCaption = "Connection gone";
const char* const kRecordingLostText = "Sorry, the macro you were recording will not be saved!";

CMainFrame* main_frame() {
    return theApp.MainFrame();
}

// Rounds toward minus infinity, so a clip above the origin gives a negative row: floor_div(-1, 16)
// is -1 where plain division gives 0.
int floor_div(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
} // namespace

CVardaView::CVardaView(QWidget* parent) : QWidget(parent) {
    g_viewList.push_back(this);
    MakNewView = 1;
    g_pNewestView = this;
    // Two behind the application's generation, so the first OnDraw never finds them equal and
    // computes metrics.
    m_fontGeneration = theApp.m_fontGeneration - 2;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Dead keys and compose sequences reach the session as the input method's commits.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Stored in the connection record once the session starts.
    m_hWnd = RegisterWindowHandle(this);
    // Both the poll timer and the blink timer arrive at OnTimer, told apart by their id.
    m_timers = new WindowTimers([this](UINT id) { OnTimer(id); }, this);

    OnCommand(ID_SPECIFY, [this] { OnSpecify(); });
    OnCommand(ID_XMIT, [this] { OnXmit(); });
    OnCommand(ID_TOGGLE_LOCAL, [this] { OnToggleLocal(); });
    OnCommand(ID_TOGGLE_FORMS_MODE, [this] { OnToggleFormsMode(); });
    InstallViewCommands();
}

CVardaView::~CVardaView() {
    OnDestroy();
    auto it = std::find(g_viewList.begin(), g_viewList.end(), this);
    if (it != g_viewList.end()) g_viewList.erase(it);
    // A view that never painted must not keep the other windows from reacting to size changes.
    if (g_pNewestView == this) {
        g_pNewestView = nullptr;
        MakNewView = 0;
    }
}

CChildFrame* CVardaView::Frame() const {
    // The child frame is the nearest CChildFrame among the ancestors, not necessarily the direct
    // parent.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<CChildFrame*>(w)) return frame;
    return nullptr;
}

CVardaDoc* CVardaView::GetDocument() const {
    CChildFrame* frame = Frame();
    return frame ? frame->GetActiveDocument() : nullptr;
}

QSize CVardaView::sizeHint() const {
    int rows = m_pConn && m_pConn->rows > 0 ? m_pConn->rows : ClampedScreenRows(g_screenRows);
    const CFont* font = m_pScreenFont ? m_pScreenFont.get() : theApp.m_pScreenFont.get();
    // Without a usable font the hint assumes 8 by 16 pixel cells, 81 columns by rows + 2 lines:
    // 648 by 416 for 24 rows.
    if (!font || !font->IsCreated()) return QSize(81 * 8, (rows + 2) * 16);
    TEXTMETRIC tm = GetTextMetrics(*font, this);
    return QSize(81 * std::max(1, static_cast<int>(tm.tmAveCharWidth)),
                 (rows + 2) * std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading)));
}

bool CVardaView::IsTimerActive(UINT id) const {
    return m_timers->IsActive(id);
}

void CVardaView::SplitCursorPos(int position, int* row, int* column) {
    SplitCursorPosition(position, row, column);
}

// ----- session start, title, polling, end -----

void CVardaView::OnInitialUpdate() {
    // The request starts empty with type TT_ANY before any of the three sources fills it.
    std::memset(m_host, 0, sizeof m_host);
    std::memset(m_device, 0, sizeof m_device);
    m_port = 0;
    m_termType = TT_ANY;
    m_typeText.clear();

    CVardaDoc* doc = GetDocument();
    std::string path = doc ? doc->GetPathName() : std::string();
    const bool sessionText = !path.empty() && IsConnectionPath(path.c_str());
    if (sessionText) {
        struct_default_conn request;
        // The return is not checked, as IsConnectionPath has just accepted the path.
        ParseConnectionPath(path, &request, &m_typeText);
        std::memcpy(m_host, request.host, sizeof m_host);
        m_termType = request.termType;
        std::memcpy(m_device, request.device, sizeof m_device);
        m_port = request.port;
    }

    if (CMainFrame* frame = main_frame()) {
        frame->m_openSessions += 1;
        // Marks that this view added to the count, so OnDestroy subtracts only what was added.
        m_counted = true;
    }
    // A view already connected starts nothing again unless default rows are being opened.
    if (m_connected && theApp.m_defaultConnCount <= 0) return;

    bool failed = false;
    bool cancelled = false;
    // No session text (no path, or a launch file, which names no host): the user says where to.
    if (theApp.m_defaultConnCount <= 0 && !sessionText) {
        CDialogHostname dialog(this);
        if (dialog.DoModal() != IDOK) {
            cancelled = true;
        } else {
            CopyTextField(m_host, sizeof m_host, dialog.m_host.c_str());
            CopyTextField(m_device, sizeof m_device, dialog.m_station.c_str());
            m_logFileName = dialog.m_logFile;
            if (ParsePortText(dialog.m_port, &m_port) != PORT_OK) {
                MessageBox(this, QString::fromLatin1(kBadPortText), QString::fromLatin1(kBadPortCaption),
                           MB_ICONERROR);
                failed = true;
            }
            m_termType = EmulationFromText(dialog.m_emulation, &m_typeText);
        }
    }
    // A default row wins over the dialog and the session text; the cursor must index one of the
    // kMaxDefaultConns rows.
    if (theApp.m_defaultConnCount > 0 && theApp.m_defaultConnCursor >= 0 &&
        theApp.m_defaultConnCursor < kMaxDefaultConns) {
        const struct_default_conn& row = theApp.m_defaultConns[theApp.m_defaultConnCursor];
        CopyTextField(m_host, sizeof m_host, row.host);
        m_port = row.port;
        m_termType = row.termType;
        CopyTextField(m_device, sizeof m_device, row.device);
    }
    // A session text or a default row can name a port that TCP has not.
    if (!cancelled && !failed && (m_port < 0 || m_port > MAX_TCP_PORT)) {
        MessageBox(this, QString::fromLatin1(kBadPortText), QString::fromLatin1(kBadPortCaption),
                   MB_ICONERROR);
        failed = true;
    }

    if (!cancelled && !failed) {
        // Any nonzero result is a failure, and the record is then not touched.
        int result = StartNewConnection(nullptr, m_host, m_termType, m_device, m_port, &m_pConn, 0, 0, "");
        if (result != 0) {
            // The engine has freed the slot already; the record may soon belong to another session.
            m_pConn = nullptr;
            MessageBox(this, QString::fromLatin1(kConnectFailedText),
                       QString::fromLatin1(kConnectFailedCaption), MB_OK);
            failed = true;
        }
    }

    if (!cancelled && !failed) {
        SetFormXmitToCursor(m_pConn, theApp.m_formXmitToCursor);
        // The host:device entry goes to the front of the remembered list the New Connection dialog
        // is built from.
        MoveToFront(RecentHostEntry(m_host, m_device), &theApp.m_recentHosts);
        struct_default_conn request{};
        std::memcpy(request.host, m_host, sizeof m_host);
        request.termType = m_termType;
        request.port = m_port;
        std::memcpy(request.device, m_device, sizeof m_device);
        if (doc) {
            // The path becomes the session text of what was requested, written before the device
            // is replaced by the engine's station name, so reopening the document asks for the
            // same text; the document is marked unmodified.
            doc->SetPathName(BuildConnectionPath(request, m_typeText).c_str(), TRUE);
            doc->SetModifiedFlag(FALSE);
        }
        m_connected = 1;
        // The poll timer id is IDT_POLL_BASE plus this slot, so each session polls on its own id.
        m_slot = m_pConn->slot;
        m_pConn->hWnd = m_hWnd;
        if (CMainFrame* frame = main_frame()) frame->UpdateMacroToolbar(true);
        CopyTextField(m_pConn->host, sizeof m_pConn->host, m_host);
        // From here on the device is the station name the engine made of the requested text.
        CopyTextField(m_device, sizeof m_device, m_pConn->stationName);
        if (!m_logFileName.empty()) OpenSessionTrace(m_pConn, m_logFileName.c_str());
        // The engine is polled every 50 ms and the cursor blinks every 500 ms.
        m_timers->SetTimer(IDT_POLL_BASE + static_cast<UINT>(m_slot), 50);
        m_timers->SetTimer(IDT_CURSOR_BLINK, 500);
    }

    if (!cancelled) {
        // The caption stays Trying... until the next activation after connecting; a failed start
        // shows it too before the frame closes.
        if (CChildFrame* frame = Frame())
            frame->setWindowTitle(QString::fromLocal8Bit(BuildTryingCaption(m_host).c_str()));
    }
    // A cancelled dialog or a failed start closes the window; the close is queued and runs after
    // this returns.
    if (failed || cancelled) CloseFrame();
}

void CVardaView::OnActivateView(bool activate) {
    // Until the session is started the caption keeps what the start wrote ("Trying...").
    if (!m_connected) return;
    // The title is built from the station name the engine returned, not the requested device.
    SetDocTitle(BuildSessionTitle(m_device, m_host));
    if (activate && m_pConn) {
        SplitCursorPos(GetScreenCursor(m_slot), &m_curRow, &m_curCol);
        // A 5250 screen always reports page 1.
        PublishCursorPanes(GetTermType(m_slot) == TT_IBM5250 ? 1 : GetPageNumber(m_pConn));
    }
}

void CVardaView::SetDocTitle(const std::string& title) {
    if (CVardaDoc* doc = GetDocument()) doc->SetTitle(title);
}

void CVardaView::CloseFrame() {
    m_closing = true;
    // Queued so the frame closes after the current handler, not while this view is still on the
    // call stack.
    if (CChildFrame* frame = Frame()) QMetaObject::invokeMethod(frame, &QWidget::close, Qt::QueuedConnection);
}

void CVardaView::OnScreenUpdated() {
    // With move-to-top set, each screen update restores a minimised main window, raises it and
    // makes this frame the active subwindow, keeping its maximised state.
    if (theApp.m_moveToTopOnReceive) {
        if (QWidget* top = window()) {
            if (top->isMinimized()) top->showNormal();
            top->raise();
            top->activateWindow();
        }
        if (CChildFrame* frame = Frame()) {
            if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
            if (frame->isMaximized())
                frame->showMaximized();
            else
                frame->showNormal();
        }
    }
    update();
}

void CVardaView::OnTimer(UINT id) {
    // Slot 0 polls nothing; an id of another slot falls through to the blink test.
    if (m_slot > 0 && id == IDT_POLL_BASE + static_cast<UINT>(m_slot)) {
        if (!m_connected || !m_pConn) return;
        int scratch = 0;
        // Only the result decides: a failure ends the session, and RD_OK resumes a macro that
        // waits while m_macroWaiting is 1.
        int result = ReceiveScreen(m_pConn, -1, &scratch);
        if (IsPollFailure(result)) {
            ConnectionGone();
        } else if (result == RD_OK && m_macroWaiting == 1 && theApp.m_pMacro) {
            theApp.m_pMacro->ResumePlay(this);
        }
    } else if (id == IDT_CURSOR_BLINK) {
        BlinkCursor();
    }
}

void CVardaView::ConnectionGone() {
    // Runs once, so a later poll or transmit failure does not show the message again.
    if (m_gone) return;
    m_gone = true;
    m_timers->KillTimer(IDT_POLL_BASE + static_cast<UINT>(m_slot));
    MessageBox(this, QString::fromLatin1(kConnectionClosedText),
               QString::fromLatin1(kConnectionClosedCaption), MB_ICONWARNING);
    CloseFrame();
}

void CVardaView::OnSize(UINT type, int cx, int cy) {
    if (g_debugLevel > 1) {
        LogPrintf("OnSize called: Type=%d, x=%d, y=%d, MakNewView=%d, disFirstTime=%d",
                  static_cast<int>(type), cx, cy, MakNewView, disFirstTime);
        if (g_logFile) std::fflush(g_logFile);
    }
    // A minimised window keeps its font and frame state.
    if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED) return;
    // While another view is being created, this view ignores its size changes.
    if (MakNewView == 1 && g_pNewestView != this) return;
    if (cx == 0 || cy == 0) return;
    CChildFrame* frame = Frame();
    // After the first placement, the frame's maximised state is remembered for the next window.
    if (disFirstTime && frame) theApp.m_childZoomed = frame->isMaximized() ? 1 : 0;
    if (!theApp.m_autosizeFont) return;

    int rows = m_pConn && m_pConn->rows > 0 ? m_pConn->rows : ClampedScreenRows(g_screenRows);
    int cols = m_pConn && m_pConn->cols > 0 ? m_pConn->cols : 80;
    // A 660 by 500 client area with 24 rows and 80 columns asks for cells 500 / 25 = 20 pixels
    // high and 660 / 81 = 8 wide.
    LOGFONT font = AutosizeLogFont(theApp.m_logFont, cx, cy, rows, cols);
    SetFontsFromLogfont(font, &m_logFont, &m_pScreenFont, &m_logFontSpecial, &m_pSpecialFont,
                        &m_specialFaceDiffers);
    // The view's font becomes the application's, and the raised generation makes every view
    // recompute its metrics on its next paint.
    SetFontsFromLogfont(m_logFont, &theApp.m_logFont, &theApp.m_pScreenFont, &theApp.m_logFontSpecial,
                        &theApp.m_pSpecialFont, &theApp.m_specialFaceDiffers);
    theApp.m_fontGeneration += 1;
    for (CVardaView* view : g_viewList)
        view->update();
}

void CVardaView::OnDestroy() {
    // The flag keeps a second call from releasing the slot or the session count twice.
    if (m_destroyed) return;
    m_destroyed = true;
    if (m_connected) {
        m_connected = 0;
        if (m_pConn) {
            CloseSessionTrace(m_pConn);
            CleanupConn(m_pConn, 1, 0);
        }
        m_timers->KillTimer(IDT_POLL_BASE + static_cast<UINT>(m_slot));
    }
    // The slot is free now and may be handed to the next session.
    m_pConn = nullptr;
    m_timers->KillTimer(IDT_CURSOR_BLINK);
    if (m_counted) {
        m_counted = false;
        if (CMainFrame* frame = main_frame()) {
            frame->m_openSessions -= 1;
            // The macro toolbar is switched off when the last counted session goes.
            if (frame->m_openSessions <= 0) frame->UpdateMacroToolbar(false);
        }
    }
    // A recording in progress is shown a message and deleted together with the window.
    if (theApp.m_macroRecording) {
        AfxMessageBox(QString::fromLatin1(kRecordingLostText));
        CMainFrame* frame = main_frame();
        if (theApp.m_pMacro && frame) theApp.m_pMacro->DeleteMacro(frame->m_currentMacro);
        theApp.m_macroRecording = 0;
    }
    if (g_pRecWarnWnd) {
        delete g_pRecWarnWnd;
        g_pRecWarnWnd = nullptr;
    }
}

// ----- painting -----

void CVardaView::ComputeMetrics(const QPaintDevice* device) {
    // Metrics keep their old values until a created font exists.
    if (!m_pScreenFont || !m_pScreenFont->IsCreated()) return;
    TEXTMETRIC tm = GetTextMetrics(*m_pScreenFont, device);
    m_cellWidth = tm.tmAveCharWidth;
    m_lineHeight = tm.tmHeight + tm.tmExternalLeading;
    // Half a cell of margin at left and top: 8 by 16 cells give 4 and 8 pixels.
    m_leftMargin = m_cellWidth / 2;
    m_topMargin = m_lineHeight / 2;
}

namespace {
// A session window's rectangle pulled inside the visible part of the area: no larger than it, and moved
// back from its cascade position as far as needed, so that its bottom edge never lies under the status bar
// and the area needs no scroll bar. An area not laid out yet leaves the rectangle as it is.
QRect fit_into_area(QRect target, const QMdiArea* area) {
    const QRect visible = area ? area->viewport()->rect() : QRect();
    if (visible.isEmpty()) return target;
    target.setWidth(std::min(target.width(), visible.width()));
    target.setHeight(std::min(target.height(), visible.height()));
    // With an area 1000 wide and a window 300 wide at left 800, min(800, 1000 - 300) moves it to
    // 700; max keeps it from leaving the left edge.
    target.moveLeft(std::max(visible.left(), std::min(target.left(), visible.right() + 1 - target.width())));
    target.moveTop(std::max(visible.top(), std::min(target.top(), visible.bottom() + 1 - target.height())));
    return target;
}
} // namespace

void CVardaView::PlaceFrame() {
    CChildFrame* frame = Frame();
    if (!frame || !m_connected || !m_pConn) return;
    // The refit request is used up whether or not the frame is placed.
    const bool refit = m_refitFrame;
    m_refitFrame = false;
    // The frame is resized when autosizing is off, before its first placement, or on a refit
    // request; otherwise it keeps its size and the font follows it.
    if (!(theApp.m_autosizeFont && disFirstTime) || refit) {
        // -1 (nothing known yet, as on a first start) opens the window at its own size, not maximised.
        if (theApp.m_childZoomed > 0 || frame->isMaximized()) {
            frame->showMaximized();
        } else {
            int extraWidth = frame->width() - width();
            int extraHeight = frame->height() - height();
            // Windows cascade 15 pixels per slot from the corner: slot 3 opens at 30, 30.
            int offset = 15 * (m_slot - 1);
            // The client is 81 cells wide and rows + 2 lines high, plus the frame's decoration
            // measured as frame size minus view size.
            frame->setGeometry(fit_into_area(QRect(offset, offset, 81 * m_cellWidth + extraWidth,
                                                   (m_pConn->rows + 2) * m_lineHeight + extraHeight),
                                             frame->mdiArea()));
        }
        ComputeMetrics(this);
    }
    // Marks the first placement as done for OnSize and the next placement.
    disFirstTime = 1;
}

void CVardaView::OnDraw(QPainter& painter, const QRect& clip) {
    // The first draw builds the view's fonts from the application's and copies them back; adding 3
    // makes the generation differ from the view's, which started 2 behind.
    if (!m_pScreenFont) {
        SetFontsFromLogfont(theApp.m_logFont, &m_logFont, &m_pScreenFont, &m_logFontSpecial, &m_pSpecialFont,
                            &m_specialFaceDiffers, this);
        SetFontsFromLogfont(m_logFont, &theApp.m_logFont, &theApp.m_pScreenFont, &theApp.m_logFontSpecial,
                            &theApp.m_pSpecialFont, &theApp.m_specialFaceDiffers);
        theApp.m_fontGeneration += 3;
    }
    if (!m_pScreenFont || !m_pScreenFont->IsCreated()) return;
    painter.setFont(m_pScreenFont->Font());
    if (theApp.m_fontGeneration != m_fontGeneration) {
        m_fontGeneration = theApp.m_fontGeneration;
        ComputeMetrics(this);
        // Moving the frame from inside a paint would resize the widget being painted.
        if (m_connected && Frame())
            QTimer::singleShot(0, this, [this] {
                PlaceFrame();
                update();
            });
    }
    if (m_connected && m_pConn && m_pConn->connected && m_lineHeight > 0 && m_cellWidth > 0) {
        // The first connected paint ends the creation phase that made other views ignore size
        // changes.
        MakNewView = 0;
        PaintScreen(painter, m_leftMargin, m_topMargin, m_cellWidth, m_lineHeight, m_cursorInverted, false,
                    clip);
    }
}

void CVardaView::FillPaintInput(struct_paint_input* in, int originY, int lineHeight, bool drawCursor,
                                bool monochrome, const QRect& clip) const {
    char* screen = nullptr;
    char* status = nullptr;
    struct_screen_buf* buf = nullptr;
    // The screen pointers are taken only when the engine returns 0; otherwise they stay as
    // struct_paint_input set them.
    if (m_pConn && GetScreenPointers(m_pConn, &screen, &status, &buf) == 0) {
        in->screen = screen;
        in->status = status;
        in->fieldWords = buf ? buf->ibmAttrs : nullptr;
    }
    in->rows = m_pConn ? m_pConn->rows : 0;
    in->columns = m_pConn ? m_pConn->cols : 80;
    in->cursor = GetScreenCursor(m_slot);
    in->selection = {m_selCol1, m_selCol2, m_selRow1, m_selRow2};
    if (!clip.isEmpty() && lineHeight > 0) {
        // The clip becomes the rows it touches: origin 8, line height 16 and clip top 40 give row
        // 2.
        in->firstRow = floor_div(clip.top() - originY, lineHeight);
        in->lastRow = floor_div(clip.bottom() - originY, lineHeight);
    }
    in->drawCursor = drawCursor;
    in->monochrome = monochrome;
}

void CVardaView::PaintScreen(QPainter& painter, int originX, int originY, int cellWidth, int lineHeight,
                             bool drawCursor, bool monochrome, const QRect& clip) {
    // Only the three known emulations paint; any other type leaves the background alone.
    switch (GetTermType(m_slot)) {
    case TT_TD830:
        PaintT27Screen(painter, originX, originY, cellWidth, lineHeight, drawCursor, monochrome, clip);
        break;
    case TT_IBM3270:
        Paint3270Screen(painter, originX, originY, cellWidth, lineHeight, drawCursor, monochrome, clip);
        break;
    case TT_IBM5250:
        Paint5250Screen(painter, originX, originY, cellWidth, lineHeight, drawCursor, monochrome, clip);
        break;
    default: break;
    }
}

namespace {
using picture_builder = void (*)(const struct_paint_input&, const struct_paint_colors&,
                                 struct_screen_picture*);

void paint_with(CVardaView* view, picture_builder build, const struct_paint_input& in, QPainter& painter,
                int originX, int originY, int cellWidth, int lineHeight) {
    // One picture per thread is reused by every paint; each builder call writes into the same
    // storage.
    thread_local struct_screen_picture picture;
    struct_paint_colors colors = PaintColorsFrom(theApp);
    build(in, colors, &picture);
    // Painting also updates the view's cursor row and column, which the status panes publish.
    view->SplitCursorPos(in.cursor, &view->m_curRow, &view->m_curCol);
    DrawScreenPicture(painter, picture, painter.font(), originX, originY, cellWidth, lineHeight);
}
} // namespace

void CVardaView::PaintT27Screen(QPainter& painter, int originX, int originY, int cellWidth, int lineHeight,
                                bool drawCursor, bool monochrome, const QRect& clip) {
    struct_paint_input in;
    FillPaintInput(&in, originY, lineHeight, drawCursor, monochrome, clip);
    paint_with(this, PaintT27Picture, in, painter, originX, originY, cellWidth, lineHeight);
    PublishCursorPanes(GetPageNumber(m_pConn));
}

void CVardaView::Paint3270Screen(QPainter& painter, int originX, int originY, int cellWidth, int lineHeight,
                                 bool drawCursor, bool monochrome, const QRect& clip) {
    struct_paint_input in;
    FillPaintInput(&in, originY, lineHeight, drawCursor, monochrome, clip);
    paint_with(this, Paint3270Picture, in, painter, originX, originY, cellWidth, lineHeight);
    PublishCursorPanes(GetPageNumber(m_pConn));
}

void CVardaView::Paint5250Screen(QPainter& painter, int originX, int originY, int cellWidth, int lineHeight,
                                 bool drawCursor, bool monochrome, const QRect& clip) {
    struct_paint_input in;
    // A 5250 screen is always built whole, with an empty clip, and nothing is painted without
    // screen text and field words.
    FillPaintInput(&in, originY, lineHeight, drawCursor, monochrome, QRect());
    if (!in.screen || !in.fieldWords) return;
    paint_with(this, Paint5250Picture, in, painter, originX, originY, cellWidth, lineHeight);
    PublishCursorPanes(1);
}

void CVardaView::PublishCursorPanes(int page) {
    // The panes are shared by every session window: only the active one may write them.
    if (GetActiveTermView() != this) return;
    theApp.m_statusPage = page;
    theApp.m_statusRow = m_curRow;
    theApp.m_statusCol = m_curCol;
}

bool CVardaView::GetSelectionBounds(int* left, int* top, int* right, int* bottom) const {
    int rows = m_pConn && m_pConn->rows > 0 ? m_pConn->rows : ClampedScreenRows(g_screenRows);
    return ::GetSelectionBounds({m_selCol1, m_selCol2, m_selRow1, m_selRow2}, rows, left, top, right, bottom);
}

void CVardaView::InvalidateRow(int row) {
    // Without metrics the whole widget is repainted.
    if (m_lineHeight <= 0 || m_cellWidth <= 0) return update();
    // A row is 80 cells wide whatever the connection's column count.
    update(QRect(m_leftMargin, m_topMargin + row * m_lineHeight, 80 * m_cellWidth, m_lineHeight));
}

void CVardaView::InvalidateCell(int row, int column) {
    if (m_lineHeight <= 0 || m_cellWidth <= 0) return update();
    update(QRect(m_leftMargin + column * m_cellWidth, m_topMargin + row * m_lineHeight, m_cellWidth,
                 m_lineHeight));
}

void CVardaView::InvalidateRange(int first, int last) {
    if (m_lineHeight <= 0 || m_cellWidth <= 0) return update();
    for (const struct_cell_span& span : RangeSpans(first, last))
        update(QRect(m_leftMargin + span.firstColumn * m_cellWidth, m_topMargin + span.row * m_lineHeight,
                     span.columns * m_cellWidth, m_lineHeight));
}

void CVardaView::BlinkCursor() {
    m_cursorInverted = !m_cursorInverted;
    m_blinkPaint = true;
    InvalidateCell(m_curRow, m_curCol);
}

bool CVardaView::event(QEvent* e) {
    if (e->type() == WindowMessageEvent::EventType()) {
        if (static_cast<WindowMessageEvent*>(e)->m_message == WM_SCREEN_UPDATED) OnScreenUpdated();
        return true;
    }
    return QWidget::event(e);
}

void CVardaView::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    // The widget is opaque, so the clip is first filled with background colour 0.
    painter.fillRect(e->rect(), ColorFromRef(theApp.m_attrBack[0]));
    // A blink flips the cursor cell; any other paint shows it inverted again. The blink repaints whole
    // rows' state so the cell keeps the colours of a full paint.
    QRect clip = e->rect();
    if (m_blinkPaint)
        clip = QRect();
    else
        m_cursorInverted = true;
    m_blinkPaint = false;
    OnDraw(painter, clip);
}

void CVardaView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    CChildFrame* frame = Frame();
    // The frame's state decides the Windows-style size type passed on to OnSize.
    UINT type = frame && frame->isMinimized()   ? SIZE_MINIMIZED
                : frame && frame->isMaximized() ? SIZE_MAXIMIZED
                                                : SIZE_RESTORED;
    OnSize(type, width(), height());
}

void CVardaView::contextMenuEvent(QContextMenuEvent* e) {
    // Accepted with no menu, so a right click opens nothing.
    e->accept();
}

// ----- keyboard -----

void CVardaView::keyPressEvent(QKeyEvent* e) {
    struct_key_event key{e->key(),          e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                         e->isAutoRepeat(), false};
    struct_key_message m = TranslateKeyEvent(key);
    // Qt's count of compressed key events, at least 1.
    UINT repeat = static_cast<UINT>(std::max(1, e->count()));
    // Keys held with Alt, Alt itself and F10 are system keys: they type nothing and otherwise reach the
    // menus.
    if (m.alt || m.virtualKey == VK_MENU || m.virtualKey == VK_F10) {
        if (!OnSysKeyDown(m.virtualKey, repeat, m.keyFlags, m.shift, m.ctrl, m.alt)) e->ignore();
        return;
    }
    OnKeyDown(m.virtualKey, repeat, m.keyFlags, m.shift, m.ctrl, m.alt);
    const QString text = e->text();
    for (QChar c : text)
        if (unsigned ch = CharacterWithModifiers(c.unicode(), m.ctrl, m.alt)) OnChar(ch, repeat, m.keyFlags);
    e->accept();
}

void CVardaView::inputMethodEvent(QInputMethodEvent* e) {
    const QString text = e->commitString();
    if (!text.isEmpty()) {
        // A composed character has no key press of its own that a key map took: the last key's
        // suppression does not apply, and it is a key other than a lone Ctrl.
        g_ctrlAlone = 0;
        m_keyHandled = 0;
        for (QChar c : text)
            OnChar(c.unicode(), 1, 0);
    }
    e->accept();
}

void CVardaView::keyReleaseEvent(QKeyEvent* e) {
    // Held keys repeat their presses only; the release comes once.
    if (e->isAutoRepeat()) return e->accept();
    struct_key_event key{e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(), false, true};
    struct_key_message m = TranslateKeyEvent(key);
    OnKeyUp(m.virtualKey, 1, m.keyFlags, m.shift, m.ctrl, m.alt);
    // Ignored so the release also reaches the parent widgets.
    e->ignore();
}

void CVardaView::OnKeyDown(UINT vk, UINT, UINT flags, bool shift, bool ctrl, bool alt) {
    if (vk == VK_CONTROL) {
        // Only the first press of Ctrl marks it alone; auto-repeat leaves the flag as it is.
        if (!(flags & KF_REPEAT)) g_ctrlAlone = 1;
        return;
    }
    // Any other key ends a lone-Ctrl press.
    g_ctrlAlone = 0;
    if (vk == VK_SHIFT) return;
    if (!m_pConn) return;
    // The slot's key map turns the key and modifiers into a function code; 0 means none, and the
    // key's text then reaches OnChar.
    int code = LookupKeyFunction(vk, flags, GetKeyMapIndex(m_slot), shift, ctrl, alt);
    // Cleared so the text is typed unless DoTermFunc consumes the key.
    m_keyHandled = 0;
    if (code != 0) DoTermFunc(code);
}

void CVardaView::OnKeyUp(UINT vk, UINT, UINT flags, bool shift, bool, bool alt) {
    if (vk == VK_CONTROL && g_ctrlAlone && m_pConn) {
        // A lone Ctrl is looked up as it is released, with Ctrl no longer down.
        int code = LookupKeyFunction(VK_CONTROL, flags, GetKeyMapIndex(m_slot), shift, false, alt);
        m_keyHandled = 0;
        if (code != 0) DoTermFunc(code);
    }
    g_ctrlAlone = 0;
}

bool CVardaView::OnSysKeyDown(UINT vk, UINT repeat, UINT flags, bool shift, bool ctrl, bool alt) {
    m_keyHandled = 0;
    if (vk == VK_F10) OnKeyDown(vk, repeat, flags, shift, ctrl, alt);
    // Only F10 can be consumed; any other system key returns false and keyPressEvent ignores it.
    return m_keyHandled != 0;
}

bool CVardaView::OnChar(UINT ch, UINT, UINT flags) {
    // Returns true without typing when the session is not usable or the key press already ran a
    // function.
    if (!m_connected || !m_pConn || !m_pConn->connected || m_keyHandled || m_gone) return true;
    if (g_debugLevel > 3)
        LogPrintf("OnChar: nChar=%x (%c) nFlags=%x", ch, static_cast<int>(ch & 0xFF), flags);
    if (flags & KF_EXTENDED) {
        update();
        return true;
    }
    // Characters below 32 or above 255, and those whose flags' low byte is 0x4E, are not typed and
    // return false.
    if (ch < 32 || ch > 255 || (flags & 0xFF) == 0x4E) return false;
    if (theApp.m_uppercaseInput) ch = static_cast<UINT>(UpperCaseLatin1(static_cast<int>(ch)));
    TypeChar(ch);
    // Recorded as a literal character into the current macro when one is recording.
    RecordKeystroke(static_cast<char>(ch), 0, true);
    return true;
}

void CVardaView::RecordKeystroke(char character, int function, bool literal) {
    if (!theApp.m_macroRecording || !theApp.m_pMacro) return;
    CMainFrame* frame = main_frame();
    if (frame) theApp.m_pMacro->RecordKeystroke(frame->m_currentMacro, character, function, literal);
}

void CVardaView::ApplyRepaint(const struct_repaint& repaint) {
    if (repaint.all) update();
    for (int row : repaint.rows)
        InvalidateRow(row);
    for (int position : repaint.cells)
        InvalidateCell(position / 80, position % 80);
    for (const auto& [first, last] : repaint.ranges)
        InvalidateRange(first, last);
}

void CVardaView::TypeChar(unsigned int character) {
    if (!m_pConn || m_gone) return;
    struct_repaint repaint = TypeCharacter(m_pConn, static_cast<int>(character));
    SplitCursorPos(GetScreenCursor(m_slot), &m_curRow, &m_curCol);
    ApplyRepaint(repaint);
}

void CVardaView::DoTermFunc(int code) {
    // Cleared first, so any early return leaves the key unconsumed.
    m_keyHandled = 0;
    if (!m_connected || !m_pConn || !m_pConn->connected || m_gone) return;
    // The Ctrl test keeps Ctrl+Delete from deleting; a macro that Ctrl+digit started performs its functions
    // with that Ctrl still down, and they are not keys held with Ctrl.
    const bool replayed = IsReplaying();
    bool ctrlDown = !replayed && QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    struct_func_outcome outcome;
    // An engine exception is shown and the function abandoned, with the key unconsumed.
    try {
        outcome = PerformTermFunction(m_pConn, code, ctrlDown);
    } catch (const std::exception& error) {
        MessageBox(this, QStringLiteral("Exception occurred: %1\n").arg(QString::fromLocal8Bit(error.what())),
                   QStringLiteral("Error: exception detected"), MB_ICONWARNING);
        return;
    }
    m_keyHandled = outcome.handled ? 1 : 0;
    // Row and column first take the cursor as it was before the function.
    SplitCursorPos(outcome.oldCursor, &m_curRow, &m_curCol);
    if (outcome.typeChar >= 0) TypeChar(static_cast<unsigned>(outcome.typeChar));
    if (outcome.clearSelection) {
        // 999 in the bounds means no selection; the view is repainted only if there was one.
        bool hadSelection = m_selRow1 != 999 || m_selRow2 != 999;
        m_selCol1 = m_selCol2 = m_selRow1 = m_selRow2 = 999;
        if (hadSelection) update();
    }
    // Printing and replay may run event loops of their own, in which the window can close.
    QPointer<CVardaView> self(this);
    if (outcome.printScreen && g_viewPrintScreen) g_viewPrintScreen(this, false);
    if (self && outcome.playMacro && theApp.m_pMacro) theApp.m_pMacro->PlayMacro(outcome.playMacro);
    if (!self) return;
    // The functions of the replay cleared it; the key that started the replay is still consumed.
    m_keyHandled = outcome.handled ? 1 : 0;
    // What a replay performs is the replayed macro's, not the user's: a macro key is recorded once, as its
    // function, and replays as it ran.
    if (!replayed) RecordKeystroke(0, code, false);
    if (!m_pConn || m_gone) return;
    // A transmit that failed on the socket ends the session instead of repainting.
    if (IsTransmitFailure(outcome.sendResult)) {
        ConnectionGone();
        return;
    }
    ApplyRepaint(outcome.repaint);
    int now = GetScreenCursor(m_slot);
    SplitCursorPos(now, &m_curRow, &m_curCol);
    // The cursor's new row and cell are repainted in addition to what the outcome listed.
    InvalidateRow(m_curRow);
    InvalidateCell(m_curRow, m_curCol);
}

// ----- the active view -----

CVardaView* GetActiveTermView() {
    // The active view is found through the main window's central MDI area; any missing link gives
    // null.
    auto* frame = qobject_cast<QMainWindow*>(theApp.m_pMainWnd);
    if (!frame) return nullptr;
    auto* area = qobject_cast<QMdiArea*>(frame->centralWidget());
    if (!area) return nullptr;
    QMdiSubWindow* child = area->activeSubWindow();
    if (!child) return nullptr;
    QWidget* widget = child->widget();
    if (auto* view = qobject_cast<CVardaView*>(widget)) return view;
    // The view may be the subwindow's widget itself or a descendant of it.
    return widget ? widget->findChild<CVardaView*>() : nullptr;
}

void FocusActiveTermView() {
    CVardaView* view = GetActiveTermView();
    // A closing view gets no focus, as its frame is about to close.
    if (!view || view->IsClosing()) return;
    if (QWidget* main = view->window(); main && !main->isActiveWindow()) main->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
}
