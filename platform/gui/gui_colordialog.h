// The system colour dialog over a COLORREF. Tests install a hook that answers instead of the dialog.
#pragma once

#include "wingdi.h"

#include <functional>

class QWidget;

using ChooseColorHook = std::function<bool(COLORREF* color)>;

ChooseColorHook SetChooseColorHook(ChooseColorHook hook);
// Shows the dialog starting at *color; true and the chosen colour in *color when the user confirmed.
bool ChooseColor(QWidget* owner, COLORREF* color);
