// The session view's mouse selection, clipboard commands, printing, default-connection commands and the
// enabling of its terminal-function commands.
#include "default_connections.h"
#include "func_availability.h"
#include "gui_messagebox.h"
#include "gui_settings_save.h"
#include "resources.h"
#include "screen_print.h"
#include "selection.h"
#include "term_view.h"
#include "vardaapp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <utility>

namespace {
// The screen-database commands of the view: shown, never enabled.
constexpr UINT kScreenDatabaseCommands[] = {32888, 32889, 32920, 32931};

// Clipboard text is 8-bit text as the screen holds it; a character it cannot carry is dropped by the
// paste filter rather than typed as something else.
std::string clipboard_bytes(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    // One byte comes out per UTF-16 unit: a unit below 256 keeps its value, so "é" (233) stays
    // byte 233, while "€" (8364) and each half of a surrogate pair become byte 1.
    for (QChar c : text)
        bytes += c.unicode() < 256 ? static_cast<char>(c.unicode()) : '\x01';
    return bytes;
}

// The sink is a function-local static, made on first use and empty until SetPrimarySelectionSink
// fills it.
PrimarySelectionSink& primary_selection_sink() {
    static PrimarySelectionSink sink;
    return sink;
}
} // namespace

// The new sink is swapped in and the previous one returned, so a caller can put it back; an empty
// sink returns selection offers to the system clipboard.
PrimarySelectionSink SetPrimarySelectionSink(PrimarySelectionSink sink) {
    std::swap(primary_selection_sink(), sink);
    return sink;
}

void CVardaView::InstallViewCommands() {
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
    OnCommand(ID_EDIT_SELECT_ALL, [this] { OnEditSelectAll(); });
    OnCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    OnCommand(ID_PRINT_SCREEN, [this] { OnPrintScreen(); });
    OnCommand(ID_SET_DEFAULT_CONNECTIONS, [this] { OnSaveDefaultConnections(); });
    OnUpdateCommandUI(ID_SET_DEFAULT_CONNECTIONS, [](CCmdUI* ui) { ui->Enable(TRUE); });
    OnCommand(ID_DELETE_DEFAULT_CONNECTIONS, [this] { OnRemoveDefaultConnections(); });
    OnUpdateCommandUI(ID_XMIT, [this](CCmdUI* ui) { OnUpdateFunctionCommand(ui, TF_XMIT); });
    OnUpdateCommandUI(ID_PRINT_SCREEN, [this](CCmdUI* ui) { OnUpdateFunctionCommand(ui, TF_PRINT_SCREEN); });
    OnUpdateCommandUI(ID_SPECIFY, [this](CCmdUI* ui) { OnUpdateFunctionCommand(ui, TF_SPECIFY); });
    OnUpdateCommandUI(ID_TOGGLE_LOCAL,
                      [this](CCmdUI* ui) { OnUpdateFunctionCommand(ui, TF_TOGGLE_RECEIVE); });
    OnUpdateCommandUI(ID_TOGGLE_FORMS_MODE,
                      [this](CCmdUI* ui) { OnUpdateFunctionCommand(ui, TF_TOGGLE_FORMS); });
    // Each screen-database command gets a handler that does nothing and an update handler that
    // disables it, so its menu item shows but cannot run.
    for (UINT id : kScreenDatabaseCommands) {
        OnCommand(id, [] {});
        OnUpdateCommandUI(id, [](CCmdUI* ui) { ui->Enable(FALSE); });
    }
    // A print-screen function already installed is kept; only an empty one gets the view's own
    // PrintScreen.
    if (!g_viewPrintScreen)
        g_viewPrintScreen = [](CVardaView* view, bool withDialog) { view->PrintScreen(withDialog); };
}

void CVardaView::OnUpdateFunctionCommand(CCmdUI* ui, int function) const {
    // A command is enabled only when the availability table gives nonzero flags for the function
    // under this session's terminal type.
    ui->Enable(g_funcAvailability.GetFlags(function, GetTermType(m_slot)) != 0);
}

// ----- mouse selection -----

CCellMetrics CVardaView::CellMetrics() const {
    // Without a connection the row count is 0; the column count is always SELECTION_COLUMNS.
    return CCellMetrics{m_leftMargin,     m_topMargin, m_cellWidth, m_lineHeight, m_pConn ? m_pConn->rows : 0,
                        SELECTION_COLUMNS};
}

void CVardaView::SetSelection(const struct_selection& s) {
    m_selCol1 = s.col1;
    m_selCol2 = s.col2;
    m_selRow1 = s.row1;
    m_selRow2 = s.row2;
}

void CVardaView::OnLButtonDown(const QPoint& point) {
    // The press point is kept so later moves can be measured against it by IsDrag.
    m_downPoint = point;
    PointToClampedCell(CellMetrics(), point.x(), point.y(), &m_selCol1, &m_selRow1);
    // The second corner is cleared, so a click without a drag leaves no selection.
    m_selCol2 = m_selRow2 = SELECTION_NONE;
    update();
}

void CVardaView::OnMouseMove(const QPoint& point, bool leftButtonDown) {
    // Moves change the selection only while the left button is held and the pointer has gone far
    // enough from the press for IsDrag; smaller movement leaves it alone.
    if (!leftButtonDown || !IsDrag(m_downPoint.x(), m_downPoint.y(), point.x(), point.y())) return;
    PointToClampedCell(CellMetrics(), point.x(), point.y(), &m_selCol2, &m_selRow2);
    update();
}

void CVardaView::OnLButtonUp(const QPoint& point) {
    if (IsDrag(m_downPoint.x(), m_downPoint.y(), point.x(), point.y())) {
        PointToClampedCell(CellMetrics(), point.x(), point.y(), &m_selCol2, &m_selRow2);
        OfferSelectionAsPrimary();
    } else {
        int col = 0, row = 0;
        // A click uses PointToCell rather than the clamped form, so a click in the margins reaches
        // no cell and does nothing.
        if (PointToCell(CellMetrics(), point.x(), point.y(), &col, &row)) ClickOnCell(m_pConn, col, row);
    }
    update();
}

void CVardaView::OnLButtonDblClk(const QPoint& point) {
    int col = 0, row = 0;
    struct_selection s = Selection();
    if (PointToCell(CellMetrics(), point.x(), point.y(), &col, &row) &&
        SelectFieldAtCell(m_pConn, col, row, &s)) {
        SetSelection(s);
        OfferSelectionAsPrimary();
    }
    update();
}

void CVardaView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
    // Every press is accepted, including other buttons, so none reaches the parent widget.
    event->accept();
}

void CVardaView::mouseMoveEvent(QMouseEvent* event) {
    // Moves report no button of their own, so the held buttons decide whether a drag goes on.
    OnMouseMove(event->position().toPoint(), event->buttons().testFlag(Qt::LeftButton));
    event->accept();
}

void CVardaView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonUp(event->position().toPoint());
    event->accept();
}

void CVardaView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double-click selects the field; it does not start a new selection.
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
    event->accept();
}

void CVardaView::OnEditSelectAll() {
    struct_selection s;
    SelectAll(&s);
    SetSelection(s);
    update();
}

// ----- clipboard -----

std::string CVardaView::GetSelectionText(int* left, int* top) const {
    int l = 0, t = 0, r = 0, b = 0;
    // The bounds go to left and top before the connection is checked, so they are set even when
    // the text is empty.
    GetSelectionBounds(&l, &t, &r, &b);
    if (left) *left = l;
    if (top) *top = t;
    char* screen = nullptr;
    char* status = nullptr;
    // A nonzero result of GetScreenPointers is a failure and gives an empty text, as does a
    // missing connection.
    if (!m_pConn || GetScreenPointers(m_pConn, &screen, &status) != 0) return std::string();
    return SelectionText(Selection(), GetTermType(m_slot), screen, m_pConn->rows);
}

void CVardaView::PutTextOnClipboard(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(QString::fromLatin1(kClipboardOpenFailed));
        return;
    }
    QString value = ScreenTextToUnicode(text);
    clipboard->setText(value);
    // The clipboard is read back; a text that differs from the one set is reported as a failure.
    if (clipboard->text() != value) AfxMessageBox(QString::fromLatin1(kClipboardSetFailed));
}

void CVardaView::OfferSelectionAsPrimary() const {
    // The same text as Copy: hidden fields stay blank.
    const std::string text = GetSelectionText(nullptr, nullptr);
    // An empty selection offers nothing, so the primary selection keeps its previous owner.
    if (text.empty()) return;
    const QString value = ScreenTextToUnicode(text);
    // An installed sink takes the text instead of the clipboard; the clipboard's selection is used
    // only where the system supports one.
    if (primary_selection_sink()) {
        primary_selection_sink()(value);
        return;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->supportsSelection()) clipboard->setText(value, QClipboard::Selection);
}

void CVardaView::OnEditCopy() {
    int left = 0, top = 0;
    PutTextOnClipboard(GetSelectionText(&left, &top));
}

void CVardaView::OnEditPaste() {
    // Without a connection a paste does nothing, with no message.
    if (!m_pConn) return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        AfxMessageBox(QString::fromLatin1(kClipboardOpenFailed));
        return;
    }
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasText()) {
        AfxMessageBox(QString::fromLatin1(kPasteNoText));
        return;
    }
    // The checks run in order: no text on the clipboard, nothing left after conversion, then more
    // than the screen holds; each stops with its own message.
    std::string text = clipboard_bytes(data->text());
    if (text.empty()) {
        AfxMessageBox(QString::fromLatin1(kPasteNothing));
        return;
    }
    if (!PasteFitsScreen(text, m_pConn->screenSize)) {
        AfxMessageBox(QString::fromLatin1(kPasteTooMuch));
        return;
    }
    // The QPointer turns null if the view is deleted while typing, and the connection is checked
    // too because a session can end while the view remains.
    QPointer<CVardaView> self(this);
    for (char c : PasteKeystrokes(text)) {
        // Typing can end the session (a transmit that fails), and with it this window.
        if (!self || !m_pConn) return;
        TypeChar(static_cast<unsigned char>(c));
    }
}

// ----- printing -----

void CVardaView::PrintScreen(bool withDialog) {
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled print dialog ends quietly; without the dialog a missing default printer is
    // reported.
    if (withDialog) {
        if (!RunPrintDialog(&printer, this)) return;
    } else if (!SelectDefaultPrinter(&printer)) {
        AfxMessageBox(QString::fromLatin1(kNoPrinterText));
        return;
    }
    // PrintScreenPage calls back with the cell width and line height in printer units, and the
    // view paints its screen into the painter it gives.
    PrintScreenPage(&printer, [this](QPainter& painter, int cellWidth, int lineHeight) {
        PaintForPrinter(painter, cellWidth, lineHeight);
    });
}

void CVardaView::PaintForPrinter(QPainter& painter, int cellWidth, int lineHeight) {
    // The origin is the view's own cell width and line height, taken as printer units.
    PaintScreen(painter, m_cellWidth, m_lineHeight, cellWidth, lineHeight, false,
                theApp.m_printBlackOnWhite != 0);
}

// ----- default connections -----

void CVardaView::OnSaveDefaultConnections() {
    SettingsSaveScope save;
    SaveOpenConnectionsAsDefaults();
    // The confirmation appears only when EndSaveTellingUser returns true for the save scope.
    if (EndSaveTellingUser(save)) AfxMessageBox(QString::fromLatin1(kDefaultConnsSavedText));
}

void CVardaView::OnRemoveDefaultConnections() {
    SettingsSaveScope save;
    DeleteDefaultConnections();
    if (EndSaveTellingUser(save)) AfxMessageBox(QString::fromLatin1(kDefaultConnsDeletedText));
}
