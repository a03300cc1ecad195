/*
 * Builds the About box text from the running program's file name, the version resource and this
 * file's build date and time, and lays out the About dialog and the splash window, both showing
 * the picture from LoadPicture. The About dialog stacks the picture, a centred plain-text label
 * and a centred OK button. The splash is a frameless window sized to its picture and centred on
 * the primary screen.
 */
#include "about_dialog.h"

#include "resources.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

QString ProgramFileName() {
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // The fallback name is used when the application path gives no file name.
    return name.isEmpty() ? QStringLiteral("qvauth") : name;
}

QString FormatVersionLine(const QString& programName, const char* productVersion, const char* buildDate,
                          const char* buildTime) {
    // A null or empty version gives an empty line, so the About text ends right after the
    // description.
    if (!productVersion || !*productVersion) return QString();
    QString version;
    for (const char* p = productVersion; *p; ++p) {
        if (*p == ' ') continue;
        version += *p == ',' ? QLatin1Char('.') : QLatin1Char(*p);
    }
    return programName + QStringLiteral(" Version ") + version + QStringLiteral(" - Compiled ") +
           QString::fromLatin1(buildDate) + QLatin1Char(' ') + QString::fromLatin1(buildTime);
}

QString FormatAboutText(const QString& versionLine) {
    return QStringLiteral("Terminal Emulator.\n\n"
                          "Unisys T27, IBM 5250 and IBM 3270 terminal emulator.\n"
                          "Provides affordable and reliable host access.\n\n") +
           versionLine;
}

CDlgAbout::CDlgAbout(QWidget* parent) : QDialog(parent) {
    m_text =
        FormatAboutText(FormatVersionLine(ProgramFileName(), ProductVersionResource(), __DATE__, __TIME__));
    setWindowTitle(QStringLiteral("About Tov Terminal Emulator"));
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(LoadPicture()));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* text = new QLabel(m_text, this);
    text->setObjectName(QStringLiteral("text1062"));
    text->setAlignment(Qt::AlignCenter);
    // Plain text makes every character of the About text show literally, never read as rich text.
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

CDlgSplash::CDlgSplash(QWidget* parent) : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("IDD_SPLASH"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(LoadPicture()));
    layout->addWidget(picture);
    // The fixed size is the size hint, which with zero margins is the picture's size.
    setFixedSize(sizeHint());
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect available = screen->availableGeometry();
        // Puts the window's centre on the centre of the available area, which leaves out reserved
        // areas such as a taskbar. Without a primary screen the window stays where Qt places it.
        move(available.center() - rect().center());
    }
}
