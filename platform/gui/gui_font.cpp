/*
 * CFont keeps the LOGFONT it was created from beside a QFont made from it, so GetLogFont gives
 * back what was asked for. GetTextMetrics and GetTextExtent measure that QFont on the given
 * device, or on the screen when it is null, and fill the Windows records from it.
 */
#include "gui_font.h"

#include "gui_convert.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

namespace {
QFontMetrics metrics_for(const QFont& font, const QPaintDevice* device) {
    return device ? QFontMetrics(font, device) : QFontMetrics(font);
}
} // namespace

BOOL CFont::CreateFontIndirect(const LOGFONT* lf, const QPaintDevice* device) {
    DeleteObject();
    // The height is widened before abs so that the most negative LONG cannot overflow. A refused
    // call still leaves no font, because DeleteObject ran first, and GetLogFont then returns 0.
    if (!lf || std::abs(static_cast<long long>(lf->lfHeight)) > kMaxPixels || lf->lfWidth < 0 ||
        lf->lfWidth > kMaxPixels)
        return FALSE;
    m_logFont = *lf;
    // Terminates the face name even when the caller's was not, since FontFromLogFont reads it as a
    // C string.
    m_logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    m_font = FontFromLogFont(m_logFont, device);
    m_created = true;
    return TRUE;
}

void CFont::DeleteObject() {
    m_created = false;
    m_font = QFont();
}

int CFont::GetLogFont(LOGFONT* lf) const {
    if (!m_created || !lf) return 0;
    *lf = m_logFont;
    return static_cast<int>(sizeof(LOGFONT));
}

TEXTMETRIC GetTextMetrics(const CFont& font, const QPaintDevice* device) {
    TEXTMETRIC tm{};
    QFontMetrics fm = metrics_for(font.Font(), device);
    QFontInfo info(font.Font());
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = fm.ascent() + fm.descent();
    // Worked example: ascent 13 plus descent 4 gives a cell of 17 pixels; with a pixel size of 14
    // the internal leading is 3.
    tm.tmInternalLeading = std::max(0, tm.tmHeight - font.Font().pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = info.fixedPitch() ? fm.horizontalAdvance(QLatin1Char('x')) : fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    tm.tmWeight = info.weight();
    tm.tmItalic = info.italic() ? 1 : 0;
    // As on Windows, a set low bit means variable pitch, so a fixed-pitch font reports 0.
    tm.tmPitchAndFamily = info.fixedPitch() ? 0 : 1;
    return tm;
}

SIZE GetTextExtent(const CFont& font, const char* text, const QPaintDevice* device) {
    QFontMetrics fm = metrics_for(font.Font(), device);
    // Null text is measured as empty, giving width 0 and the full cell height.
    QString s = QString::fromLatin1(text ? text : "");
    return SIZE{fm.horizontalAdvance(s), fm.ascent() + fm.descent()};
}
