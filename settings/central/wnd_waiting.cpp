/*
 * Shows a short multi-line message in a frameless, topmost tool window filled with one background
 * colour. Create stores the text and shows the window; SetText and SetColors only store, so Redraw
 * or a later paint is what makes them visible. Redraw fits the window to the text through
 * SizeToText, which also sets the line height and margin that DrawMessage draws with, and then
 * repaints at once.
 */
#include "wnd_waiting.h"

#include "gui_convert.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// The lines of a message: each ends at a CR, and the next begins two characters later, after the LF.
std::vector<QString> message_lines(const QString& text) {
    // start skips the CR and the character after it: "A\r\nB" gives "A" (CR at 1), then start is 3
    // and the rest gives "B".
    std::vector<QString> lines;
    qsizetype start = 0;
    for (qsizetype cr = text.indexOf(QLatin1Char('\r')); cr >= 0;
         cr = text.indexOf(QLatin1Char('\r'), start)) {
        lines.push_back(text.mid(start, cr - start));
        start = cr + 2;
    }
    // A text ending in CR LF leaves start at its end, so no empty last line is added.
    if (start < text.size()) lines.push_back(text.mid(start));
    return lines;
}

int line_height(const QFontMetrics& metrics) {
    return metrics.height() + metrics.leading();
}

} // namespace

CWndWaiting::CWndWaiting()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    // DrawMessage fills the whole rect itself, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Start-up goes on while it is shown; the program does not end with it.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Centralized settings"));
}

void CWndWaiting::Create(const QString& text, int x, int y, int width, int height) {
    m_text = text;
    setGeometry(x, y, width, height);
    show();
}

void CWndWaiting::SetColors(COLORREF textColor, COLORREF backColor) {
    m_textColor = textColor;
    m_backColor = backColor;
}

void CWndWaiting::SetText(const QString& text) {
    m_text = text;
}

QSize CWndWaiting::SizeForText(const QString& text, const QFontMetrics& metrics) {
    const int lineHeight = line_height(metrics);
    const int margin = metrics.averageCharWidth() / 2;
    // With a line height of 16 and two CRs: 24 + 2 + 32 = 58 pixels.
    const int height =
        (3 * lineHeight) / 2 + 2 + lineHeight * static_cast<int>(text.count(QLatin1Char('\r')));
    int widest = 0;
    for (const QString& line : message_lines(text))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return QSize(widest + 4 * margin, height);
}

void CWndWaiting::SizeToText(const QFontMetrics& metrics) {
    m_lineHeight = line_height(metrics);
    m_margin = metrics.averageCharWidth() / 2;
    m_top = 1;
    const QSize size = SizeForText(m_text, metrics);
    setGeometry(QRect(geometry().topLeft(), size));
    update();
}

void CWndWaiting::DrawMessage(QPainter& painter) {
    painter.fillRect(rect(), ColorFromRef(m_backColor));
    painter.setPen(ColorFromRef(m_textColor));
    painter.setBackground(ColorFromRef(m_backColor));
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // Until SizeToText has run, m_lineHeight and m_margin are 0, so every line is drawn at the
    // same y at the left edge.
    int y = m_top;
    for (const QString& line : message_lines(m_text)) {
        painter.drawText(m_margin, y + metrics.ascent(), line);
        y += m_lineHeight;
    }
}

void CWndWaiting::Redraw() {
    SizeToText(QFontMetrics(font()));
    repaint();
}

void CWndWaiting::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawMessage(painter);
}
