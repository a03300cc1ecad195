/*
 * Shows one key map's listing as read-only text in at most one window, which g_pKeyDescWnd tracks.
 * ShowKeyMappingsWindow does one of two things. If a window is open, it points that window at the
 * new index, refreshes its text and title, and raises it. Otherwise it creates a window, records
 * it, and places it at the upper right of the main window's screen. The text edit is only created
 * on the first resize with a non-zero size, and that resize then fills it through UpdateText.
 */
#include "key_desc_wnd.h"

#include "gui_placement.h"
#include "key_maps.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QResizeEvent>

#include <algorithm>
#include <string>

const char* const g_keyMapFamilyNames[3] = {"Unisys T27", "IBM 3270", "IBM 5250"};
// Null while no window is open. closeEvent and the destructor both clear it, each only while it
// still points at that window.
CWndKeyDesc* g_pKeyDescWnd = nullptr;

namespace {
constexpr int kEditId = 2001;
// 72 dialog units make 18 average character widths. With a 7-pixel average width, a tab stop falls
// every 126 pixels.
constexpr int kTabStopDialogUnits = 72;
constexpr int kMinWidth = 380;
constexpr int kTop = 8;

bool valid_index(int keyMapIndex) {
    return keyMapIndex >= 0 && keyMapIndex < KEYMAP_COUNT;
}
} // namespace

CWndKeyDesc::CWndKeyDesc() : QWidget(nullptr) {
    // A closed window is deleted rather than hidden, so the next request builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program ends with its main window, whether this one is open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
}

CWndKeyDesc::~CWndKeyDesc() {
    if (g_pKeyDescWnd == this) g_pKeyDescWnd = nullptr;
}

void CWndKeyDesc::UpdateText() {
    if (!m_pEdit) return;
    std::string listing;
    BuildKeyMapListing(m_keyMapIndex, &listing);
    // The edit breaks lines at LF; the CR of each line end would show as a character.
    listing.erase(std::remove(listing.begin(), listing.end(), '\r'), listing.end());
    m_pEdit->setPlainText(QString::fromLatin1(listing.data(), static_cast<int>(listing.size())));
}

void CWndKeyDesc::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() == 0 || event->size().height() == 0) return;
    if (!m_pEdit) {
        m_pEdit = new QPlainTextEdit(this);
        m_pEdit->setObjectName(QStringLiteral("edit%1").arg(kEditId));
        m_pEdit->setReadOnly(true);
        m_pEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_pEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // A dialog unit is a quarter of the average character width.
        m_pEdit->setTabStopDistance(QFontMetrics(m_pEdit->font()).averageCharWidth() * kTabStopDialogUnits /
                                    4.0);
        m_pEdit->show();
    }
    // The edit always covers the whole window, and the listing is rebuilt at every resize.
    m_pEdit->setGeometry(rect());
    UpdateText();
}

void CWndKeyDesc::closeEvent(QCloseEvent* event) {
    // Cleared here already because the deletion that WA_DeleteOnClose asks for comes later. Until
    // then, ShowKeyMappingsWindow must not reuse this closing window.
    if (g_pKeyDescWnd == this) g_pKeyDescWnd = nullptr;
    QWidget::closeEvent(event);
}

QString KeyMappingsTitle(int keyMapIndex) {
    if (!valid_index(keyMapIndex)) return QString();
    return QStringLiteral("%1 Key Mappings").arg(QString::fromLatin1(g_keyMapFamilyNames[keyMapIndex]));
}

QRect KeyDescWindowRect(const QRect& screen) {
    // Example: a 1920 x 1080 screen at the origin gives 640 x 270 at x 1280, y 8. A 900-pixel-wide
    // screen gives 300, which is raised to the 380 minimum.
    int width = std::max(screen.width() / 3, kMinWidth);
    int height = screen.height() / 4;
    return QRect(screen.x() + screen.width() - width, screen.y() + kTop, width, height);
}

void ShowKeyMappingsWindow(int keyMapIndex) {
    // An index outside the maps opens nothing and leaves an open window as it is.
    if (!valid_index(keyMapIndex)) return;
    QString title = KeyMappingsTitle(keyMapIndex);
    if (g_pKeyDescWnd) {
        g_pKeyDescWnd->m_keyMapIndex = keyMapIndex;
        g_pKeyDescWnd->UpdateText();
        g_pKeyDescWnd->setWindowTitle(title);
        g_pKeyDescWnd->showNormal();
        g_pKeyDescWnd->raise();
        return;
    }
    auto* window = new CWndKeyDesc;
    // Set before the window is shown, so the resize that creates the edit already lists the right
    // map.
    window->m_keyMapIndex = keyMapIndex;
    g_pKeyDescWnd = window;
    window->setWindowTitle(title);
    // The rectangle is the whole window's, title bar included, on the screen of the main window.
    QWidget* mainWindow = ProgramMainWindow();
    const QRect area = ScreenAreaOf(mainWindow);
    PlaceNewWindow(window, KeyDescWindowRect(area), area, mainWindow);
    window->showNormal();
}
