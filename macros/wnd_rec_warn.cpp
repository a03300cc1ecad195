#include "wnd_rec_warn.h"

#include "gui_timers.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

CWndRecWarn* g_pRecWarnWnd = nullptr;

QRect RecordingWindowRect(int screenWidth, int captionHeight) {
    const int width = screenWidth / 7;
    return QRect(width * 2, 0, width, 2 * captionHeight + 7);
}

CWndRecWarn::CWndRecWarn()
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint),
      m_timers(new WindowTimers([this](UINT id) { OnTimer(id); }, this)) {
    setWindowTitle(QStringLiteral("Macro Recording!"));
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

void CWndRecWarn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_blinkOn ? QColor(0, 0, 0) : QColor(255, 0, 0));
}
