/*
 * Qt window for the Table Wizard screen, with the logic left to CTableMarks. Qt mouse, paint and
 * scroll events reach the On* handlers, which call the matching CTableMarks methods and then
 * repaint the viewport. Clicks and double-clicks pass the dialog's name-box text in and write the
 * edited text back. The scroll bars only report actions; the window computes m_firstRow and
 * m_firstCol and puts the sliders there. Each paint first refreshes the font and cell metrics, so
 * margins and cell sizes follow the active session view.
 */
#include "wnd_table.h"

#include "dialog_items.h"
#include "term_view.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
const QColor kWhite(255, 255, 255);
const QColor kGrey(192, 192, 192);
const QColor kBlack(0, 0, 0);

// Scroll-bar actions as the scroll requests they stand for (-1: none of ours).
int ScrollCode(int action) {
    // Actions not listed here, such as jumps to the minimum or maximum, map to -1 and scroll
    // nothing.
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
    }
}
} // namespace

CWndTable::CWndTable(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::Box);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The scroll bars ask; the window decides where they stand.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        int code = ScrollCode(action);
        if (code >= 0) OnVScroll(code, verticalScrollBar()->sliderPosition());
        // Runs even for -1, so the slider always returns to the row the window holds. The
        // OnVScroll called above is CWndTable's own, which also repaints.
        verticalScrollBar()->setSliderPosition(m_firstRow);
    });
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        int code = ScrollCode(action);
        if (code >= 0) OnHScroll(code, horizontalScrollBar()->sliderPosition());
        horizontalScrollBar()->setSliderPosition(m_firstCol);
    });
    UpdateScrollBars();
}

void CWndTable::SetLines(const std::vector<std::string>& lines) {
    m_lines = lines;
    m_colCount = 0;
    for (const std::string& line : m_lines)
        m_colCount = std::max(m_colCount, static_cast<int>(line.size()));
    // Keeps the first row within the new lines. For example, 10 lines with m_firstRow at 30 give
    // 9; no lines give 0.
    m_firstRow = std::min(m_firstRow, std::max(0, static_cast<int>(m_lines.size()) - 1));
    m_firstCol = std::min(m_firstCol, std::max(0, m_colCount - 1));
    UpdateScrollBars();
    viewport()->update();
}

void CWndTable::UpdateScrollBars() {
    verticalScrollBar()->setRange(0, static_cast<int>(m_lines.size()));
    // One row of overlap per page: 24 visible rows give a step of 23.
    verticalScrollBar()->setPageStep(std::max(1, m_visibleRows - 1));
    verticalScrollBar()->setValue(m_firstRow);
    horizontalScrollBar()->setRange(0, std::max(0, m_colCount - 1));
    horizontalScrollBar()->setPageStep(10);
    horizontalScrollBar()->setValue(m_firstCol);
}

void CWndTable::TakeViewMetrics() {
    CVardaView* view = GetActiveTermView();
    // The view's metrics count only with a created font and positive sizes; they are read again at
    // every paint.
    if (view && view->m_pScreenFont && view->m_pScreenFont->IsCreated() && view->m_lineHeight > 0 &&
        view->m_cellWidth > 0) {
        m_font = view->m_pScreenFont->Font();
        m_haveFont = true;
        SetMetrics(view->m_lineHeight, view->m_cellWidth);
        return;
    }
    // Without such a view, the font taken earlier stays.
    if (m_haveFont) return;
    m_font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_haveFont = true;
    QFontMetrics metrics(m_font);
    // The cell width is the advance of 'M' in the fixed font.
    SetMetrics(metrics.height(), metrics.horizontalAdvance(QLatin1Char('M')));
}

void CWndTable::OnPaint(QPainter& painter) {
    TakeViewMetrics();
    const QRect client = viewport()->rect();
    painter.fillRect(client, kWhite);
    painter.fillRect(QRect(0, 0, m_leftMargin, client.height()), kWhite);
    painter.fillRect(QRect(0, 0, client.width(), m_topMargin), kGrey);
    SetClientHeight(client.height());
    painter.setFont(m_font);
    const int ascent = QFontMetrics(m_font).ascent();

    auto drawRun = [&](int y, const TableRun& run) {
        const QRect cell(ColumnX(run.column), y, static_cast<int>(run.text.size()) * m_cellWidth,
                         m_lineHeight);
        // A run that starts right of the client area is not painted.
        if (cell.left() > client.right()) return;
        painter.fillRect(cell, run.inverse ? kBlack : kWhite);
        painter.setPen(run.inverse ? kWhite : kBlack);
        // One cell per character, so the columns meet the marks whatever the font's spacing.
        for (size_t i = 0; i < run.text.size(); ++i) {
            const int x = cell.left() + static_cast<int>(i) * m_cellWidth;
            if (x > client.right()) break;
            // Spaces are left unpainted because the run's background is already filled.
            if (run.text[i] != ' ') painter.drawText(x, y + ascent, QString(QLatin1Char(run.text[i])));
        }
    };
    // n counts screen rows below the top strip, while line indexes m_lines from the first row
    // shown.
    int n = 0;
    int line = m_firstRow;
    for (; line < static_cast<int>(m_lines.size()); ++line, ++n)
        for (const TableRun& run : RowRuns(m_lines[static_cast<size_t>(line)]))
            drawRun(m_topMargin + n * m_lineHeight, run);
    // Below the last line, blank rows up to a full screen.
    for (; line < kTableMinimumRows; ++line, ++n)
        drawRun(m_topMargin + n * m_lineHeight,
                TableRun{m_firstCol, std::string(kTableLinePadding, ' '), false});

    painter.setPen(kBlack);
    // Marks run from the top of the window, across the grey strip, down to y 999.
    for (DWORD mark : m_columnEnds)
        painter.drawLine(MarkX(mark), 0, MarkX(mark), 999);
}

void CWndTable::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    OnPaint(painter);
}

void CWndTable::OnVScroll(int code, int position) {
    CTableMarks::OnVScroll(code, position);
    viewport()->update();
    // Moves the bar to the row the marks logic settled on.
    verticalScrollBar()->setValue(m_firstRow);
}

void CWndTable::OnHScroll(int code, int position) {
    CTableMarks::OnHScroll(code, position);
    viewport()->update();
    horizontalScrollBar()->setValue(m_firstCol);
}

QLineEdit* CWndTable::NameBox() const {
    return GetDlgItem<QLineEdit>(m_pDialog, IDC_TABLE_COLUMN_NAME);
}

std::string CWndTable::NameBoxText() const {
    QLineEdit* box = NameBox();
    // Without a dialog or box the text is empty, and SetNameBoxText then changes nothing.
    return box ? box->text().toStdString() : std::string();
}

void CWndTable::SetNameBoxText(const std::string& text) {
    if (QLineEdit* box = NameBox()) box->setText(QString::fromStdString(text));
}

void CWndTable::OnLButtonDown(const QPoint& point) {
    // The box is read before the click and written after it, so OnClick sees the typed name and
    // can replace it.
    std::string name = NameBoxText();
    OnClick(point.x(), point.y(), &name);
    SetNameBoxText(name);
    viewport()->update();
}

void CWndTable::OnLButtonDblClk(const QPoint& point) {
    std::string name = NameBoxText();
    OnDoubleClick(point.x(), &name);
    SetNameBoxText(name);
    viewport()->update();
}

void CWndTable::OnMouseMove(const QPoint& point, bool leftButtonDown) {
    const bool repaint = CTableMarks::OnMouseMove(point.x(), point.y(), leftButtonDown);
    // The cursor changes only over the columns; elsewhere it stays as it was.
    if (OverColumns(point.x(), point.y()))
        viewport()->setCursor(m_overMark ? Qt::SizeHorCursor : Qt::ArrowCursor);
    if (repaint) viewport()->update();
}

void CWndTable::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonDown(event->position().toPoint());
}

void CWndTable::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) OnLButtonDblClk(event->position().toPoint());
}

void CWndTable::mouseMoveEvent(QMouseEvent* event) {
    // The mask turns into true while the left button is held during the move.
    OnMouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
}
