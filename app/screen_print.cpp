/*
 * Names, sets up and paints a one-page print of a session screen. The caller first picks the
 * printer with RunPrintDialog or SelectDefaultPrinter. Each of these defers entirely to its hook
 * when one is set. PrintScreenPage then names the job after the current time and opens a painter
 * on the printer. PaintPrintedPage sizes the printer font for that device and passes its cell
 * width and line height to the caller's PrintPainter.
 */
#include "screen_print.h"

#include "gui_font.h"

#include <QDateTime>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

const char* const kNoPrinterText = "I was unable to find a printer";

namespace {
PrinterHook g_printDialogHook;
PrinterHook g_defaultPrinterHook;

constexpr int kLinesPerInch = 7;
} // namespace

QString PrintDocumentName(const QDateTime& when) {
    static const char* const weekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    // dayOfWeek counts Monday as 1 and Sunday as 7, so adding 6 modulo 7 maps Monday to 0 and
    // Sunday to 6.
    QString weekday = QString::fromLatin1(weekdays[(when.date().dayOfWeek() + 6) % 7]);
    return QStringLiteral("Emulator Print Screen at %1 on %2")
        .arg(when.time().toString(QStringLiteral("HH:mm:ss")), weekday);
}

LOGFONT PrinterLogFont(int dpiY) {
    LOGFONT lf{};
    // At 600 dpi, integer division gives a font 85 pixels high.
    lf.lfHeight = dpiY / kLinesPerInch;
    lf.lfWidth = 0;
    lf.lfWeight = FW_DONTCARE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH;
    SetFaceName(&lf, "Courier");
    return lf;
}

PrinterHook SetPrintDialogHook(PrinterHook hook) {
    // The displaced hook goes back to the caller, so a test can restore it when it is done.
    PrinterHook previous = std::move(g_printDialogHook);
    g_printDialogHook = std::move(hook);
    return previous;
}

PrinterHook SetDefaultPrinterHook(PrinterHook hook) {
    PrinterHook previous = std::move(g_defaultPrinterHook);
    g_defaultPrinterHook = std::move(hook);
    return previous;
}

bool RunPrintDialog(QPrinter* printer, QWidget* parent) {
    // A set hook replaces the dialog; its result alone decides whether printing goes ahead.
    if (g_printDialogHook) return g_printDialogHook(printer);
    QPrintDialog dialog(printer, parent);
    // One screen on one page: no page range, no selection. Printing to a PDF file stays offered, since on
    // this desktop it is the printer that always exists.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    return dialog.exec() == QDialog::Accepted;
}

bool SelectDefaultPrinter(QPrinter* printer) {
    if (g_defaultPrinterHook) return g_defaultPrinterHook(printer);
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return false;
    printer->setPrinterName(info.printerName());
    // A default printer that Qt names but cannot use counts as no printer.
    return printer->isValid();
}

void PaintPrintedPage(QPainter& painter, const QPaintDevice* device, const PrintPainter& paint) {
    LOGFONT lf = PrinterLogFont(device->logicalDpiY());
    CFont font;
    font.CreateFontIndirect(&lf, device);
    TEXTMETRIC tm = GetTextMetrics(font, device);
    painter.setFont(font.Font());
    // The line height adds the external leading to the font height, so that printed rows keep
    // their spacing.
    paint(painter, tm.tmAveCharWidth, tm.tmHeight + tm.tmExternalLeading);
}

bool PrintScreenPage(QPrinter* printer, const PrintPainter& paint) {
    printer->setDocName(PrintDocumentName(QDateTime::currentDateTime()));
    printer->setFullPage(false);
    QPainter painter;
    if (!painter.begin(printer)) return false;
    PaintPrintedPage(painter, printer, paint);
    // A page that fails to end cancels the whole job, so no partial document is left queued.
    if (!painter.end()) {
        printer->abort();
        return false;
    }
    return true;
}
