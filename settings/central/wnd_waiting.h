// The small topmost window without a caption that tells the user that start-up is fetching the
// centralized settings, and turns red when that failed.
#pragma once

#include "wingdi.h"

#include <QString>
#include <QWidget>

class QFontMetrics;
class QPainter;

constexpr COLORREF WAITING_BACK_COLOR = 0xFFFF00; // cyan
constexpr COLORREF FAILED_BACK_COLOR = 0x0000FF;  // red

class CWndWaiting : public QWidget {
    Q_OBJECT
  public:
    CWndWaiting();

    // Places the window at (x, y) with the given size and shows it.
    void Create(const QString& text, int x, int y, int width, int height);
    void SetColors(COLORREF textColor, COLORREF backColor);
    void SetText(const QString& text);
    // Fits the window to the message, keeping its top-left corner.
    void SizeToText(const QFontMetrics& metrics);
    void DrawMessage(QPainter& painter);
    // Sizes and paints the window now, without waiting for the event loop.
    void Redraw();

    // The size the message needs: the widest line plus four margins, one and a half lines plus 2 pixels,
    // and a line more for every line break.
    static QSize SizeForText(const QString& text, const QFontMetrics& metrics);

    QString m_text; // lines separated by CR LF
    COLORREF m_textColor = 0;
    COLORREF m_backColor = 0xFFFFFF;
    int m_lineHeight = 0;
    int m_margin = 0;
    int m_top = 1;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
