// The system font dialog over a LOGFONT: screen fonts, effects, fixed-pitch faces only. Tests install a
// hook that answers instead of the dialog.
#pragma once

#include "wingdi.h"

#include <functional>

class QWidget;

using ChooseFontHook = std::function<bool(LOGFONT* font)>;

ChooseFontHook SetChooseFontHook(ChooseFontHook hook);
// Shows the dialog on *font; true and the chosen font in *font when the user confirmed.
bool ChooseFont(QWidget* owner, LOGFONT* font);
