// The Table Wizard's screen window: lines of the session screen in the active session's screen font,
// the marked table columns as vertical lines, the current table column inverted, and marks made, chosen,
// moved and removed with the mouse. The column names are edited in the dialog's name box.
#pragma once

#include "table_marks.h"

#include <QAbstractScrollArea>
#include <QFont>

class QLineEdit;

constexpr UINT IDC_TABLE_COLUMN_NAME = 1035;

class CWndTable : public QAbstractScrollArea, public CTableMarks {
    Q_OBJECT
  public:
    explicit CWndTable(QWidget* parent = nullptr);

    // Sets the lines shown; the columns are those of the longest line.
    void SetLines(const std::vector<std::string>& lines);

    void OnPaint(QPainter& painter);
    void OnVScroll(int code, int position);
    void OnHScroll(int code, int position);
    void OnLButtonDown(const QPoint& point);
    void OnLButtonDblClk(const QPoint& point);
    void OnMouseMove(const QPoint& point, bool leftButtonDown);

    QWidget* m_pDialog = nullptr;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    // The font and cells of the active session view; without one, those of the last paint, or of the
    // system's fixed font before any.
    void TakeViewMetrics();
    QLineEdit* NameBox() const;
    std::string NameBoxText() const;
    void SetNameBoxText(const std::string& text);
    void UpdateScrollBars();

    QFont m_font;
    bool m_haveFont = false;
};
