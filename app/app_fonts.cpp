// The application's font command and the change of the screen font.
#include "gui_fontdialog.h"
#include "gui_messagebox.h"
#include "gui_settings_save.h"
#include "mainframe.h"
#include "screen_fonts.h"
#include "term_view.h"
#include "vardaapp.h"

#include <QMdiArea>
#include <QMdiSubWindow>

// Sets the font on the active terminal view, which is also asked to refit its frame, and on the
// application's own font members, then saves it. The active child window is read first and
// repainted last.
void CVardaApp::ApplyScreenFont(LOGFONT font) {
    CMainFrame* frame = MainFrame();
    QMdiSubWindow* child = frame ? frame->MdiArea()->activeSubWindow() : nullptr;
    if (CVardaView* view = GetActiveTermView()) {
        SetFontsFromLogfont(font, &view->m_logFont, &view->m_pScreenFont, &view->m_logFontSpecial,
                            &view->m_pSpecialFont, &view->m_specialFaceDiffers);
        view->m_refitFrame = true;
    }
    SetFontsFromLogfont(font, &m_logFont, &m_pScreenFont, &m_logFontSpecial, &m_pSpecialFont,
                        &m_specialFaceDiffers);
    m_fontGeneration += 4;
    SaveFontSettings(m_logFont);
    if (child) child->update();
}

void CVardaApp::OnChooseFont() {
    LOGFONT font = m_logFont;
    // The dialog edits a copy, so a cancelled dialog leaves m_logFont unchanged.
    if (!ChooseFont(m_pMainWnd, &font)) return;
    // The save scope stays open around ApplyScreenFont, so its SaveFontSettings happens inside it
    // before EndSaveTellingUser runs.
    SettingsSaveScope save;
    ApplyScreenFont(font);
    EndSaveTellingUser(save);
}
