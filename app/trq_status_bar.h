// The main window's status bar: the message pane, then one pane per indicator id, each as wide as the
// indicator's sizing text.
#pragma once

#include "wintypes.h"

#include <QStatusBar>

#include <vector>

class QLabel;

class CTRQStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    explicit CTRQStatusBar(QWidget* parent = nullptr);

    // Pane 0 (id 0) is the message pane; every other id gets a pane sized by its string resource.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    UINT GetItemID(int index) const;
    int CommandToIndex(UINT id) const;
    void SetPaneText(int index, const QString& text);
    QString GetPaneText(int index) const;
    // The width a pane keeps at least (0 for the message pane).
    int GetPaneMinimumWidth(int index) const;

  private:
    std::vector<UINT> m_ids;
    std::vector<QLabel*> m_panes;
};
