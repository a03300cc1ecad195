// The "Macro Recording!" indicator: a small frameless window above the others that shows its words on red
// and on black in turn while a macro is being recorded. At most one exists, in g_pRecWarnWnd.
#pragma once

#include "wintypes.h"

#include <QRect>
#include <QWidget>

class WindowTimers;

class CWndRecWarn : public QWidget {
  public:
    static constexpr UINT IDT_BLINK = 20;
    static constexpr UINT BLINK_MS = 600;
    static constexpr UINT NO_TIMER = 9999;

    CWndRecWarn();
    ~CWndRecWarn() override;

    // The room the words need, which the indicator never gets less of.
    QSize TextSize() const;

    bool m_blinkOn = false;
    UINT m_timerId = NO_TIMER;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void StartBlinking();
    void OnTimer(UINT id);

    WindowTimers* m_timers;
};

extern CWndRecWarn* g_pRecWarnWnd;
// The words the indicator shows: "Macro Recording!".
extern const char* const kRecordingText;

// Where the indicator stands on a screen of that width, the height of a caption given: the frame's
// rectangle, from two sevenths of the width, one seventh wide, two captions and 7 pixels high.
QRect RecordingWindowRect(int screenWidth, int captionHeight);
