// Conversions between the Windows records of wingdi.h and Qt values.
#pragma once

#include "wingdi.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPaintDevice;
class QWidget;

QColor ColorFromRef(COLORREF color);
COLORREF RefFromColor(const QColor& color);

// The family Qt draws with for a stored face name. A face that is installed, or that fontconfig maps to a
// fixed-pitch family (as it maps "Courier"), is kept; anything else falls back to an installed fixed-pitch
// family. The LOGFONT itself always keeps the stored name.
QString DrawingFamilyFor(const char* faceName);

// A Qt font for a LOGFONT on a device (null: the screen). A positive height is the cell height (ascent
// plus descent), a negative one the character height, zero the default cell of 16 pixels; a positive width
// stretches the font to that average character width.
QFont FontFromLogFont(const LOGFONT& lf, const QPaintDevice* device = nullptr);

// The LOGFONT that asks for a Qt font as a font dialog returned it: its family, its cell height in pixels,
// weight, italic, underline and strike-out, fixed pitch when the family is fixed pitch.
LOGFONT LogFontFromFont(const QFont& font, const QPaintDevice* device = nullptr);

QRect RectToQRect(const RECT& rect);
RECT QRectToRect(const QRect& rect);

// The placement of a top-level window. Minimised windows report the state they come back to
// (WPF_RESTORETOMAXIMIZED when that is maximised) beside SW_SHOWMINIMIZED, as Windows does.
WINDOWPLACEMENT GetWindowPlacement(const QWidget* window);
// Applies the normal rectangle of a placement (kept within the screens) and shows the window as its show
// command says.
void SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT& placement);
// Shows a window as a Windows show command says (SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED, SW_RESTORE ...).
void ShowWindow(QWidget* window, int showCmd);
