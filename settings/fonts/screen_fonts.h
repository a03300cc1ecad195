// Building the screen font and its "special" companion from a LOGFONT.
#pragma once

#include "gui_font.h"
#include "wingdi.h"

#include <memory>

class QPaintDevice;

// Builds the screen font from the requested LOGFONT, forced to a true fixed cell width, and the special
// font of face "Courier" with exactly the screen font's cell height and average width. The outputs receive
// the LOGFONTs as created and whether the two face names differ (0 when equal). When the screen font
// cannot be created the LOGFONT outputs and the special font stay as they were and the screen font object
// is left empty. device: where the fonts are measured; null for the screen.
void SetFontsFromLogfont(const LOGFONT& requested, LOGFONT* screenLogFont, std::unique_ptr<CFont>* screenFont,
                         LOGFONT* specialLogFont, std::unique_ptr<CFont>* specialFont,
                         int* specialFaceDiffers, const QPaintDevice* device = nullptr);
