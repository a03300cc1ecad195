// Shared pieces of the web-links window tests: a recorded opener, mouse events with buttons held, and a
// links tree as text.
#pragma once

#include "link_open_qt.h"
#include "tree_menu.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <QTest>
#include <QTreeWidgetItem>

#include <string>
#include <vector>

// Records every URL the desktop is asked to open; the desktop says yes.
struct RecordedOpener {
    std::vector<std::string> urls;
    int shellResult = 42;
    RecordedOpener() {
        LinkOpenPlatform platform;
        platform.shellOpen = [this](const std::string& url) {
            urls.push_back(url);
            return shellResult;
        };
        platform.readRegDefault = [](HKEY, const std::string&, std::string*) -> long { return 2; };
        platform.startProgram = [](const std::string&, const std::vector<std::string>&) { return 2; };
        SetLinkOpenPlatform(platform);
        InstallLinkOpener();
    }
    ~RecordedOpener() { SetLinkOpenPlatform(DesktopLinkOpenPlatform()); }
};

// Mouse input as the window system delivers it: through the top-level window, so that the application's
// routing (which widget is under the mouse, which one grabbed it) decides who gets it.
inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    (void)buttons; // the test library keeps the pressed buttons between calls
    QWindow* window = widget->window()->windowHandle();
    QPoint local = widget->mapTo(widget->window(), pos);
    if (type == QEvent::MouseButtonPress)
        QTest::mousePress(window, button, Qt::NoModifier, local);
    else if (type == QEvent::MouseButtonRelease)
        QTest::mouseRelease(window, button, Qt::NoModifier, local);
    else
        QTest::mouseMove(window, local);
}

// Items as text: name{children} for items with children, bare names otherwise.
inline QString ItemsText(QTreeWidgetItem* parent, const QTreeWidget* tree) {
    QString text;
    int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
        if (i) text += QLatin1Char(' ');
        text += item->text(0);
        if (item->childCount()) text += QLatin1Char('{') + ItemsText(item, tree) + QLatin1Char('}');
    }
    return text;
}

inline QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& name) {
    QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A tree as text: a group as name{children}, a link as name(url).
inline std::string NodesText(const CWebLinkNode& node) {
    std::string text;
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const CWebLinkNode* child = node.Child(i);
        if (i) text += ' ';
        text += child->IsGroup() ? child->m_name + "{" + NodesText(*child) + "}"
                                 : child->m_name + "(" + child->m_url + ")";
    }
    return text;
}
