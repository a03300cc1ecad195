/*
 * Shows the Qt font dialog over a LOGFONT, limited to monospaced fonts, and converts the LOGFONT
 * both ways, unless a hook set by SetChooseFontHook answers instead.
 */
#include "gui_fontdialog.h"

#include "gui_convert.h"

#include <QFontDialog>

namespace {
ChooseFontHook g_chooseFontHook;
}

ChooseFontHook SetChooseFontHook(ChooseFontHook hook) {
    ChooseFontHook previous = std::move(g_chooseFontHook);
    g_chooseFontHook = std::move(hook);
    return previous;
}

bool ChooseFont(QWidget* owner, LOGFONT* font) {
    if (!font) return false;
    if (g_chooseFontHook) return g_chooseFontHook(font);
    bool ok = false;
    QFont chosen =
        QFontDialog::getFont(&ok, FontFromLogFont(*font), owner, QString(), QFontDialog::MonospacedFonts);
    // A cancelled dialog leaves *font untouched.
    if (!ok) return false;
    *font = LogFontFromFont(chosen);
    return true;
}
