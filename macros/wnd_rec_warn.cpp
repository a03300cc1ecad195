#include "wnd_rec_warn.h"

#include "gui_timers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

CWndRecWarn* g_pRecWarnWnd = nullptr;
const char* const kRecordingText = "Macro Recording!";

QRect RecordingWindowRect(int screenWidth, int captionHeight) {
    const int width = screenWidth / 7;
    return QRect(width * 2, 0, width, 2 * captionHeight + 7);
}

// A window manager shortens a narrow window's caption, so the words stand in the body, readable in both
// blink states, and the window needs no decoration at all: a small frameless tool window above the others.
// It only informs: clicks go through to the menus and windows beneath it.
CWndRecWarn::CWndRecWarn()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      m_timers(new WindowTimers([this](UINT id) { OnTimer(id); }, this)) {
    setWindowTitle(QString::fromLatin1(kRecordingText));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    // The whole client area is painted every time; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing the main window ends the program even while the indicator still stands.
    setAttribute(Qt::WA_QuitOnClose, false);
}

CWndRecWarn::~CWndRecWarn() {
    if (m_timerId != NO_TIMER) m_timers->KillTimer(m_timerId);
}

bool CWndRecWarn::event(QEvent* event) {
    // Windows activates a new window as it shows it; a desktop here may not, and the indicator must blink
    // all the same.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) StartBlinking();
    return QWidget::event(event);
}

void CWndRecWarn::StartBlinking() {
    if (m_timerId != NO_TIMER) return;
    m_timerId = m_timers->SetTimer(IDT_BLINK, BLINK_MS);
    if (m_timerId == 0) m_timerId = NO_TIMER;
}

void CWndRecWarn::OnTimer(UINT id) {
    if (id != IDT_BLINK) return;
    m_blinkOn = !m_blinkOn;
    update();
}

QSize CWndRecWarn::TextSize() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(QString::fromLatin1(kRecordingText)) + 12, metrics.height() + 8);
}

void CWndRecWarn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor red(255, 0, 0), black(0, 0, 0);
    painter.fillRect(rect(), m_blinkOn ? black : red);
    painter.setPen(m_blinkOn ? red : QColor(255, 255, 255));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromLatin1(kRecordingText));
}
