// The session view as the shell reads it: its connection, its fonts and its commands. The session windows
// build the rest of the view (painting, input, polling) on this class.
#pragma once

#include "engine.h"
#include "gui_commands.h"
#include "gui_font.h"

#include <QWidget>

#include <memory>

class CVardaView : public QWidget, public CCmdTarget {
    Q_OBJECT
  public:
    explicit CVardaView(QWidget* parent = nullptr);
    ~CVardaView() override;

    LOGFONT m_logFont{};
    LOGFONT m_logFontSpecial{};
    std::unique_ptr<CFont> m_pScreenFont;
    std::unique_ptr<CFont> m_pSpecialFont;
    int m_specialFaceDiffers = 0;
    int m_connected = 0;
    int m_slot = 0;
    struct_conn* m_pConn = nullptr;
};

// The view of the main window's active session window, or null.
CVardaView* GetActiveTermView();
