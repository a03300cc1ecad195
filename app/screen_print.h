// Printing one session screen on one page: the job's name, the printer font, the choice of printer (the
// print dialog or the default printer) and the page itself. The session view supplies the painter.
#pragma once

#include "wingdi.h"

#include <QString>

#include <functional>

class QDateTime;
class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

// "Emulator Print Screen at 14:05:09 on Monday", in English whatever the locale.
QString PrintDocumentName(const QDateTime& when);

// The fixed-pitch "Courier" printer font about a seventh of an inch high on a printer of dpiY.
LOGFONT PrinterLogFont(int dpiY);

// The message when there is no default printer.
extern const char* const kNoPrinterText;

// Tests stand in for the print dialog and for the default printer: the hook sets up the printer and says
// whether to print. Each setter returns the previous hook.
using PrinterHook = std::function<bool(QPrinter*)>;
PrinterHook SetPrintDialogHook(PrinterHook hook);
PrinterHook SetDefaultPrinterHook(PrinterHook hook);

// The print dialog without page numbers and selection, using the printer's copies setting; false when
// the user did not choose to print.
bool RunPrintDialog(QPrinter* printer, QWidget* parent);
// Sets the printer up as the default printer; false when there is none.
bool SelectDefaultPrinter(QPrinter* printer);

// Paints the screen with the printer font's cell width and line height at the given origin.
using PrintPainter = std::function<void(QPainter& painter, int cellWidth, int lineHeight)>;

// What a printed page shows: the printer font of the device on the painter, then the screen painted in
// that font's cells.
void PaintPrintedPage(QPainter& painter, const QPaintDevice* device, const PrintPainter& paint);

// One document of one page named by the local time, painted by paint. False when the document could not
// be started or its page not ended (the document is then aborted).
bool PrintScreenPage(QPrinter* printer, const PrintPainter& paint);
