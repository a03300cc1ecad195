/*
 * Builds the main window's status bar from a list of indicator ids. Index 0 is the status bar's
 * own message area, which falls back to the idle text whenever it is cleared; each other nonzero
 * id gets a sunken label pane. Callers map an id to an index with CommandToIndex, then read or set
 * text by index. m_ids and m_panes always have the same length, so one index serves both.
 */
#include "trq_status_bar.h"

#include "resources.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
constexpr int kPaneMargin = 8;
}

CTRQStatusBar::CTRQStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    const QString ready = QString::fromLatin1(LoadResourceString(AFX_IDS_IDLEMESSAGE));
    // The message pane says "Ready" whenever no prompt is shown.
    connect(this, &QStatusBar::messageChanged, this, [this, ready](const QString& text) {
        // Clearing the message puts the idle text back; showing that text is non-empty, so it does
        // not loop.
        if (text.isEmpty()) showMessage(ready);
    });
    showMessage(ready);
}

BOOL CTRQStatusBar::SetIndicators(const UINT* ids, int count) {
    if (!ids || count <= 0) return FALSE;
    // Old panes are deleted first, so a second call replaces the panes instead of adding more.
    for (QLabel* pane : m_panes)
        if (pane) {
            removeWidget(pane);
            delete pane;
        }
    m_ids.assign(ids, ids + count);
    m_panes.assign(m_ids.size(), nullptr);
    QFontMetrics fm(font());
    for (size_t i = 0; i < m_ids.size(); ++i) {
        // An id of 0 keeps a null slot, and text set at that index is dropped unless the index is
        // 0.
        if (m_ids[i] == 0) continue;
        auto* pane = new QLabel(this);
        pane->setTextFormat(Qt::PlainText);
        pane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        const char* sizing = LoadResourceString(m_ids[i]);
        // A sizing text 40 pixels wide gives a pane at least 48 pixels wide.
        pane->setMinimumWidth(fm.horizontalAdvance(QString::fromLatin1(sizing ? sizing : "")) + kPaneMargin);
        addPermanentWidget(pane);
        m_panes[i] = pane;
    }
    return TRUE;
}

UINT CTRQStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_ids[static_cast<size_t>(index)] : 0;
}

int CTRQStatusBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == id) return static_cast<int>(i);
    return -1;
}

void CTRQStatusBar::SetPaneText(int index, const QString& text) {
    if (index == 0) {
        showMessage(text);
        return;
    }
    if (index < 0 || index >= GetCount() || !m_panes[static_cast<size_t>(index)]) return;
    QLabel* pane = m_panes[static_cast<size_t>(index)];
    // Setting the same text again is skipped, so repeated updates with unchanged values do not
    // touch the label.
    if (pane->text() != text) pane->setText(text);
}

QString CTRQStatusBar::GetPaneText(int index) const {
    if (index == 0) return currentMessage();
    if (index < 0 || index >= GetCount() || !m_panes[static_cast<size_t>(index)]) return QString();
    return m_panes[static_cast<size_t>(index)]->text();
}

int CTRQStatusBar::GetPaneMinimumWidth(int index) const {
    // The message pane at index 0 has no minimum width and reports 0.
    if (index <= 0 || index >= GetCount() || !m_panes[static_cast<size_t>(index)]) return 0;
    return m_panes[static_cast<size_t>(index)]->minimumWidth();
}
