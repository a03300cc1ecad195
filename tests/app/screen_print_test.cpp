// Printing a screen: the job's name, the printer font and one page printed to a PDF file.
#include "screen_print.h"

#include "gui_font.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The name uses only the clock time and weekday of the given moment. The second check moves six
// days on and fourteen hours back, which lands on Sunday at 00:05:09, so an hour of zero still
// prints as two digits.
TEST(ScreenPrint, DocumentNameFromTheLocalTime) {
    // 2024-03-04 was a Monday.
    QDateTime when(QDate(2024, 3, 4), QTime(14, 5, 9));
    EXPECT_EQ(PrintDocumentName(when), "Emulator Print Screen at 14:05:09 on Monday");
    EXPECT_EQ(PrintDocumentName(when.addDays(6).addSecs(-14 * 3600)),
              "Emulator Print Screen at 00:05:09 on Sunday");
}

TEST(ScreenPrint, PrinterFontIsASeventhOfAnInch) {
    // The height is the resolution divided by seven, with the remainder dropped: 300 / 7 = 42.86
    // gives 42, and 1200 / 7 = 171.4 gives 171. A width of 0 leaves the width to the face.
    LOGFONT lf = PrinterLogFont(300);
    EXPECT_EQ(lf.lfHeight, 42);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfPitchAndFamily, FIXED_PITCH);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, "Courier");
    EXPECT_EQ(lf.lfItalic | lf.lfUnderline | lf.lfStrikeOut, 0);
    EXPECT_EQ(PrinterLogFont(1200).lfHeight, 171);
}

TEST(ScreenPrint, OnePageToAPdfFile) {
    QTemporaryDir dir;
    QString path = dir.filePath("screen.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    int cellWidth = 0, lineHeight = 0;
    // PrintScreenPage hands the callback a painter together with the cell width and line height it
    // measured, and it must report success once the page is done.
    ASSERT_TRUE(PrintScreenPage(&printer, [&](QPainter& painter, int w, int h) {
        cellWidth = w;
        lineHeight = h;
        painter.drawText(w, h * 2, QStringLiteral("PRINTED SCREEN"));
    }));
    EXPECT_TRUE(printer.docName().startsWith("Emulator Print Screen at "));
    // The cells are those of the printer font at the printer's resolution.
    int dpi = printer.logicalDpiY();
    // The line height lies between a seventh of the vertical resolution and one and a half times
    // that. The cell width lies between a third of that seventh and the seventh itself.
    EXPECT_GE(lineHeight, dpi / 7);
    EXPECT_LT(lineHeight, dpi / 7 * 3 / 2);
    EXPECT_GT(cellWidth, dpi / 7 / 3);
    EXPECT_LT(cellWidth, dpi / 7);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The written file begins with the PDF header, so the page actually reached the file.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST(ScreenPrint, AnUnwritableFilePrintsNothing) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/nonexistent-folder/screen.pdf");
    bool painted = false;
    // When the output folder does not exist, printing fails before any painting, so the callback
    // is never called.
    EXPECT_FALSE(PrintScreenPage(&printer, [&](QPainter&, int, int) { painted = true; }));
    EXPECT_FALSE(painted);
}

} // namespace
