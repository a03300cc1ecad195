/*
 * A toolbar whose buttons come from a toolbar resource's command list; each button's action is
 * made by the command router and labelled from the command's prompt string. Six image lists, cut
 * from bitmap strips into icon-sized tiles with the mask colour made transparent, give each button
 * its normal, hot and disabled icons at small or large size. SetLargeIcons sets icons from those
 * lists on the buttons that exist, so it has effect only after SetImageList and
 * LoadBitmapWithLabels. Every change of contents, icon size or label mode ends in LayOut, which
 * gives all buttons the one size from ButtonSize.
 */
#include "hires_toolbar.h"

#include "gui_commands.h"
#include "gui_convert.h"
#include "resources.h"

#include <QAction>
#include <QFontMetrics>
#include <QIcon>
#include <QToolButton>

namespace {
// Padding added to the image size in ButtonSize and to each label's width.
constexpr int kPadWidth = 8;
constexpr int kPadHeight = 7;
} // namespace

CHiResToolBar::CHiResToolBar(CommandRouter* router, QWidget* parent) : QToolBar(parent), m_router(router) {
    setAllowedAreas(Qt::AllToolBarAreas);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

QString CHiResToolBar::LabelFromPrompt(const char* prompt) {
    // The label is the last non-empty line: "Open a file\nOpen\n" gives "Open".
    if (!prompt) return QString();
    const QStringList parts = QString::fromLatin1(prompt).split(QLatin1Char('\n'));
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        if (!it->isEmpty()) return *it;
    return QString();
}

BOOL CHiResToolBar::LoadBitmapWithLabels(UINT resourceId) {
    const std::vector<UINT>& layout = LoadToolbarResource(resourceId);
    // An empty layout leaves the current buttons in place and returns FALSE.
    if (layout.empty()) return FALSE;
    clear();
    m_buttonActions.clear();
    m_buttonCommands.clear();
    for (UINT command : layout) {
        // A 0 entry makes a separator with no action, so action i matches tile i of each image
        // list.
        if (command == 0) {
            addSeparator();
            continue;
        }
        const char* prompt = LoadResourceString(command);
        QString label = LabelFromPrompt(prompt);
        QAction* action = m_router->CreateAction(command, label, this);
        if (prompt) {
            QStringList parts = QString::fromLatin1(prompt).split(QLatin1Char('\n'));
            // The status tip is the prompt's first line; the tool tip is its second line if
            // present, else the label.
            action->setStatusTip(parts.value(0));
            action->setToolTip(parts.size() > 1 ? parts.value(1) : label);
        }
        addAction(action);
        m_buttonActions.append(action);
        m_buttonCommands.push_back(command);
    }

    // The label sizes of the buttons: the widest button, and what a label adds to the height.
    QFontMetrics fm(font());
    const SIZE& image = m_largeIcons ? m_largeSize : m_smallSize;
    // The image width plus padding is the narrowest a button may be.
    int baseWidth = image.cx + kPadWidth;
    m_labelWidth = baseWidth;
    m_labelHeight = 0;
    for (QAction* action : m_buttonActions) {
        if (action->text().isEmpty()) continue;
        m_labelWidth = std::max(m_labelWidth, fm.horizontalAdvance(action->text()) + kPadWidth);
        // Label height is added only when at least one button has text.
        m_labelHeight = std::max(m_labelHeight, fm.height() + 2);
    }
    LayOut();
    return TRUE;
}

void CHiResToolBar::SetImageList(int slot, UINT bitmapId, COLORREF maskColor) {
    // Only slots 0 to 5 exist; other slots are ignored.
    if (slot < 0 || slot > 5) return;
    m_imageLists[slot].clear();
    // Slots numbered up to SmallNormal take the small size, the rest the large.
    const SIZE& size = slot <= SmallNormal ? m_smallSize : m_largeSize;
    QImage strip = LoadBitmapResource(bitmapId).convertToFormat(QImage::Format_ARGB32);
    // A null bitmap or a zero tile width leaves the slot empty.
    if (strip.isNull() || size.cx <= 0) return;
    const QRgb mask = qRgb(GetRValue(maskColor), GetGValue(maskColor), GetBValue(maskColor));
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x)
            if (line[x] == mask) line[x] = 0;
    }
    // Tiles are cut left to right, and a remainder narrower than a tile is dropped: a 100-pixel
    // strip of 16-pixel tiles gives 6 tiles, and the last 4 pixels are lost.
    for (int left = 0; left + size.cx <= strip.width(); left += size.cx)
        m_imageLists[slot].push_back(QPixmap::fromImage(strip.copy(left, 0, size.cx, size.cy)));
}

void CHiResToolBar::SetLargeIcons(BOOL large) {
    m_largeIcons = large ? 1 : 0;
    const int hot = large ? LargeHot : SmallHot;
    const int normal = large ? LargeNormal : SmallNormal;
    const int disabled = large ? LargeDisabled : SmallDisabled;
    for (int i = 0; i < m_buttonActions.size(); ++i) {
        QIcon icon;
        auto add = [&](int slot, QIcon::Mode mode) {
            // A button with no tile in a slot gets no pixmap for that mode.
            if (static_cast<size_t>(i) < m_imageLists[slot].size())
                icon.addPixmap(m_imageLists[slot][i], mode);
        };
        add(normal, QIcon::Normal);
        add(hot, QIcon::Active);
        add(disabled, QIcon::Disabled);
        m_buttonActions[i]->setIcon(icon);
    }
    const SIZE& size = large ? m_largeSize : m_smallSize;
    setIconSize(QSize(size.cx, size.cy));
    LayOut();
}

void CHiResToolBar::SetTextLabels(BOOL labels) {
    m_textLabels = labels ? 1 : 0;
    setToolButtonStyle(labels ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    LayOut();
}

QSize CHiResToolBar::ButtonSize() const {
    const SIZE& image = m_largeIcons ? m_largeSize : m_smallSize;
    QSize size(image.cx + kPadWidth, image.cy + kPadHeight);
    if (m_textLabels) {
        // With labels shown, the width grows to the widest label and the height by the label
        // height.
        size.setWidth(std::max(size.width(), m_labelWidth));
        size.setHeight(size.height() + m_labelHeight);
    }
    return size;
}

void CHiResToolBar::LayOut() {
    const QSize size = ButtonSize();
    for (QAction* action : m_buttonActions)
        if (auto* button = qobject_cast<QToolButton*>(widgetForAction(action))) button->setFixedSize(size);
    // Asks the layout to take the new button sizes into account.
    updateGeometry();
}
