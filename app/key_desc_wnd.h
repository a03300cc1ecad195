// The key-description window: the listing of one key map as read-only text in a window of its own. There
// is at most one; the key-mapping commands reuse it for whichever family they show.
#pragma once

#include <QRect>
#include <QWidget>

class QPlainTextEdit;

// "Unisys T27", "IBM 3270", "IBM 5250", by key-map index.
extern const char* const g_keyMapFamilyNames[3];

class CWndKeyDesc : public QWidget {
    Q_OBJECT
  public:
    CWndKeyDesc();
    ~CWndKeyDesc() override;

    // Puts the listing of m_keyMapIndex into the edit; nothing before the edit exists.
    void UpdateText();

    QPlainTextEdit* m_pEdit = nullptr;
    int m_keyMapIndex = 0;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

extern CWndKeyDesc* g_pKeyDescWnd;

// "Unisys T27 Key Mappings" and the like; empty for an index outside the three maps.
QString KeyMappingsTitle(int keyMapIndex);
// Where a new window, title bar and borders included, goes on a screen: a third of its width (at least 380
// pixels) against its right edge, a quarter of its height, 8 pixels from the top.
QRect KeyDescWindowRect(const QRect& screen);
// Shows the listing of a key map, in the open window when there is one.
void ShowKeyMappingsWindow(int keyMapIndex);
