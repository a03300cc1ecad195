// The About box with the program's version, and the splash window shown for a moment at start-up.
#pragma once

#include <QDialog>
#include <QString>

// The file name of the running program ("qvauth"), which the About box names.
QString ProgramFileName();
// The version line: the program's file name, " Version " and the version resource's text without blanks
// and with "," as ".", then " - Compiled " and the build date and time; empty when there is no version text.
QString FormatVersionLine(const QString& programName, const char* productVersion, const char* buildDate,
                          const char* buildTime);
// The About text: what the program is, then the version line.
QString FormatAboutText(const QString& versionLine);

class CDlgAbout : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgAbout(QWidget* parent = nullptr);
    QString m_text;
};

class CDlgSplash : public QDialog {
    Q_OBJECT
  public:
    explicit CDlgSplash(QWidget* parent = nullptr);
};
