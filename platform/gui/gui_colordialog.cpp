/*
 * Shows the Qt colour dialog starting at a COLORREF and writes the choice back; an installed hook
 * answers instead, and no dialog is shown then.
 */
#include "gui_colordialog.h"

#include "gui_convert.h"

#include <QColorDialog>

namespace {
ChooseColorHook g_chooseColorHook;
}

ChooseColorHook SetChooseColorHook(ChooseColorHook hook) {
    ChooseColorHook previous = std::move(g_chooseColorHook);
    g_chooseColorHook = std::move(hook);
    return previous;
}

bool ChooseColor(QWidget* owner, COLORREF* color) {
    if (!color) return false;
    if (g_chooseColorHook) return g_chooseColorHook(color);
    QColor chosen = QColorDialog::getColor(ColorFromRef(*color), owner);
    // A cancelled dialog gives an invalid colour: false, and *color stays unchanged.
    if (!chosen.isValid()) return false;
    *color = RefFromColor(chosen);
    return true;
}
