// A font object made from a LOGFONT, as the Windows font calls use it: it remembers the LOGFONT it was
// created from and answers with it, whatever family fontconfig substitutes for drawing.
#pragma once

#include "wingdi.h"

#include <QFont>

class QPaintDevice;

class CFont {
  public:
    // Fonts taller or wider than this many pixels are refused, as the platform refuses impossible fonts;
    // the values come from the profile and would otherwise make every glyph a huge bitmap.
    static constexpr int kMaxPixels = 1000;

    BOOL CreateFontIndirect(const LOGFONT* lf, const QPaintDevice* device = nullptr);
    void DeleteObject();
    // Copies the LOGFONT the font was created from; returns 0 when no font was created.
    int GetLogFont(LOGFONT* lf) const;
    bool IsCreated() const { return m_created; }
    const QFont& Font() const { return m_font; }

  private:
    bool m_created = false;
    LOGFONT m_logFont{};
    QFont m_font;
};

// The metrics of a font on a device (null: the screen). A fixed-pitch font's average width is the width
// of its cells, as on Windows.
TEXTMETRIC GetTextMetrics(const CFont& font, const QPaintDevice* device = nullptr);
// Width and height of a text in a font.
SIZE GetTextExtent(const CFont& font, const char* text, const QPaintDevice* device = nullptr);
