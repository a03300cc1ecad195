// The session view: owns one host session from its start to its window's end. It decides what to connect
// to (session text, New Connection dialog or default connection), polls the connection every 50 ms, paints
// the station's screen, blinks the cursor, and turns keys into terminal functions and typed characters.
#pragma once

#include "engine.h"
#include "gui_commands.h"
#include "gui_font.h"
#include "macro_target.h"
#include "resource.h"
#include "screen_paint.h"
#include "session_request.h"
#include "term_functions.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CVardaDoc;
struct CCellMetrics;
class WindowTimers;

constexpr UINT IDT_POLL_BASE = 1000;
constexpr UINT IDT_CURSOR_BLINK = 222;

// The view's terminal-function commands (ID_XMIT and the others) are resource ids.

// Resize types of OnSize.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

class CVardaView : public QWidget, public CCmdTarget, public CMacroTarget {
    Q_OBJECT
  public:
    explicit CVardaView(QWidget* parent = nullptr);
    ~CVardaView() override;

    // Life cycle.
    void OnInitialUpdate();
    void OnActivateView(bool activate);
    void OnDestroy();
    void OnTimer(UINT id);
    void OnSize(UINT type, int cx, int cy);
    void OnScreenUpdated();
    void CloseFrame();
    void SetDocTitle(const std::string& title);
    static void SplitCursorPos(int position, int* row, int* column);

    // Painting.
    void OnDraw(QPainter& painter, const QRect& clip);
    // Paints the station's screen with the font the painter holds; clip: the area to paint (empty: all).
    void PaintScreen(QPainter& painter, int originX, int originY, int cellWidth, int lineHeight,
                     bool drawCursor, bool monochrome, const QRect& clip = QRect());
    void PaintT27Screen(QPainter& painter, int originX, int originY, int cellWidth, int lineHeight,
                        bool drawCursor, bool monochrome, const QRect& clip = QRect());
    void Paint3270Screen(QPainter& painter, int originX, int originY, int cellWidth, int lineHeight,
                         bool drawCursor, bool monochrome, const QRect& clip = QRect());
    void Paint5250Screen(QPainter& painter, int originX, int originY, int cellWidth, int lineHeight,
                         bool drawCursor, bool monochrome, const QRect& clip = QRect());
    bool GetSelectionBounds(int* left, int* top, int* right, int* bottom) const;
    void InvalidateRow(int row);
    void InvalidateCell(int row, int column);
    void InvalidateRange(int first, int last);
    void BlinkCursor();

    // Keyboard.
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags, bool shift, bool ctrl, bool alt);
    void OnKeyUp(UINT virtualKey, UINT repeatCount, UINT flags, bool shift, bool ctrl, bool alt);
    // Returns whether the key was taken (otherwise it goes on to the menus).
    bool OnSysKeyDown(UINT virtualKey, UINT repeatCount, UINT flags, bool shift, bool ctrl, bool alt);
    // Returns whether the character was taken.
    bool OnChar(UINT character, UINT repeatCount, UINT flags);
    void DoTermFunc(int code) override;
    void TypeChar(unsigned int character) override;
    void OnSpecify() { DoTermFunc(TF_SPECIFY); }
    void OnXmit() { DoTermFunc(TF_XMIT); }
    void OnToggleLocal() { DoTermFunc(TF_TOGGLE_RECEIVE); }
    void OnToggleFormsMode() { DoTermFunc(TF_TOGGLE_FORMS); }

    // Mouse selection and the clipboard (client points).
    void OnLButtonDown(const QPoint& point);
    void OnMouseMove(const QPoint& point, bool leftButtonDown);
    void OnLButtonUp(const QPoint& point);
    void OnLButtonDblClk(const QPoint& point);
    void OnEditCopy();
    void OnEditPaste();
    void OnEditSelectAll();
    // The clipboard text of the selection (empty without one), with the block's left column and top row.
    std::string GetSelectionText(int* left, int* top) const;
    // Replaces the clipboard's text; reports failures itself.
    void PutTextOnClipboard(const std::string& text);
    // A selection made with the mouse becomes the desktop's primary selection (a middle click pastes it).
    void OfferSelectionAsPrimary() const;

    // Printing and the remaining commands of the view.
    void PrintScreen(bool withDialog);
    // The screen as it goes onto paper, in the printer font's cells.
    void PaintForPrinter(QPainter& painter, int cellWidth, int lineHeight);
    void OnFilePrint() { PrintScreen(true); }
    void OnPrintScreen() { DoTermFunc(TF_PRINT_SCREEN); }
    void OnSaveDefaultConnections();
    void OnRemoveDefaultConnections();
    // Enabled when the session's terminal type offers the function.
    void OnUpdateFunctionCommand(CCmdUI* ui, int function) const;

    CChildFrame* Frame() const;
    CVardaDoc* GetDocument() const;
    HWND Handle() const { return m_hWnd; }
    bool IsTimerActive(UINT id) const;
    bool IsClosing() const { return m_closing; }
    // A new window starts at the size of the screen in the application's font, as the frame then keeps it.
    QSize sizeHint() const override;

    int m_curRow = 0, m_curCol = 0;
    LOGFONT m_logFont{};
    LOGFONT m_logFontSpecial{};
    std::unique_ptr<CFont> m_pScreenFont;
    std::unique_ptr<CFont> m_pSpecialFont;
    int m_specialFaceDiffers = 0;
    int m_lineHeight = 0, m_cellWidth = 0;
    int m_leftMargin = 8, m_topMargin = 6;
    QPoint m_downPoint;
    int m_selCol1 = 999, m_selCol2 = 999, m_selRow1 = 999, m_selRow2 = 999;
    int m_keyHandled = 0;
    int m_connected = 0;
    int disFirstTime = 0;
    // The user chose another screen font for this view: its frame is fitted to it at the next placement,
    // even where the font otherwise follows the window.
    bool m_refitFrame = false;
    int m_fontGeneration = 0;
    // The connection request, laid out as a default-connection row.
    char m_host[80] = {};
    int m_termType = TT_ANY;
    int m_port = 0;
    char m_device[32] = {};
    std::string m_logFileName;
    int m_slot = 0;
    struct_conn* m_pConn = nullptr;
    // The replay state (m_macroWaiting, m_macroStep, m_macroNumber) comes with CMacroTarget.

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; }

  private:
    // The command entries of selection, clipboard, printing and default connections.
    void InstallViewCommands();
    CCellMetrics CellMetrics() const;
    struct_selection Selection() const { return {m_selCol1, m_selCol2, m_selRow1, m_selRow2}; }
    void SetSelection(const struct_selection& s);
    void ComputeMetrics(const QPaintDevice* device);
    void PlaceFrame();
    // The poll and transmit failures: stop polling, tell the user, close the window.
    void ConnectionGone();
    void ApplyRepaint(const struct_repaint& repaint);
    void FillPaintInput(struct_paint_input* in, int originY, int lineHeight, bool drawCursor, bool monochrome,
                        const QRect& clip) const;
    void RecordKeystroke(char character, int function, bool literal);
    // The cursor and page the status panes show, written only while this is the active view.
    void PublishCursorPanes(int page);

    WindowTimers* m_timers = nullptr;
    HWND m_hWnd = nullptr;
    std::string m_typeText;
    bool m_counted = false;   // added to the main frame's open sessions
    bool m_destroyed = false; // OnDestroy ran
    bool m_cursorInverted = true;
    bool m_blinkPaint = false;
    bool m_closing = false; // the frame was asked to close
    bool m_gone = false;    // the connection failed; input is dropped until the window closes
};

// Every live session view, oldest first.
extern std::vector<CVardaView*> g_viewList;
// The newest view and whether it alone may react to size changes until its first paint.
extern int MakNewView;
extern CVardaView* g_pNewestView;
// 1 while a Ctrl key went down and no other key followed.
extern int g_ctrlAlone;

// Prints a view's screen (the printing module installs it); showDialog: ask for the printer first.
extern std::function<void(CVardaView* view, bool showDialog)> g_viewPrintScreen;

// Takes what a mouse selection offers as the primary selection instead of the desktop (which may have no
// such selection, as the offscreen one); null gives it back to the desktop. Returns the previous taker.
using PrimarySelectionSink = std::function<void(const QString& text)>;
PrimarySelectionSink SetPrimarySelectionSink(PrimarySelectionSink sink);

// The view of the main window's active session window, or null.
CVardaView* GetActiveTermView();
// Gives the keyboard back to the active session view after a dialog, a message box or a command of the
// menus or toolbars, so typing goes on reaching the session.
void FocusActiveTermView();
