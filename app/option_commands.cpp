// The option dialogs' commands: the dialogs work on the application's settings through this host, which
// also reaches the session windows.
#include "app_commands.h"

#include "dlg_config_all.h"
#include "mainframe.h"
#include "option_pages.h"
#include "resources.h"
#include "vardaapp.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// Adapts the application to the option dialogs' host interface for one dialog run: it is built on
// the stack by each command handler and holds only the application pointer, so it must not outlive
// that call.
class AppOptionsHost : public COptionsHost {
  public:
    explicit AppOptionsHost(CVardaApp* app) : m_app(app) {}
    // The application object itself serves as the settings the dialogs read and write.
    CVardaAppSettings& Settings() override { return *m_app; }
    LOGFONT ScreenLogFont() const override { return m_app->m_logFont; }
    void ApplyScreenFont(const LOGFONT& font) override { m_app->ApplyScreenFont(font); }
    void ApplyCandeEditing() override { m_app->ApplyCandeEditing(); }
    // With no main frame or no active session window this does nothing; otherwise the subwindow
    // and every widget below it are each asked to repaint.
    void RepaintActiveSession() override {
        CMainFrame* frame = m_app->MainFrame();
        QMdiSubWindow* child = frame ? frame->MdiArea()->activeSubWindow() : nullptr;
        if (!child) return;
        child->update();
        for (QWidget* widget : child->findChildren<QWidget*>())
            widget->update();
    }

  private:
    CVardaApp* m_app;
};

} // namespace

// Binds the Configure and Misc Options command identifiers to the matching application handlers.
void InstallOptionCommands(CVardaApp* app) {
    app->OnCommand(ID_CONFIGURE, [app] { app->OnConfigure(); });
    app->OnCommand(ID_MISC_OPTIONS, [app] { app->OnMiscOptions(); });
}

void CVardaApp::OnConfigure() {
    AppOptionsHost host(this);
    RunConfigureOptions(host);
}

void CVardaApp::OnMiscOptions() {
    AppOptionsHost host(this);
    RunTovOptions(host);
}
