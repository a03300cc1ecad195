#include "link_open_qt.h"

#include "gui_commands.h"
#include "gui_messagebox.h"
#include "tree_menu.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace {
constexpr int kShellSuccess = 33;

LinkOpenPlatform& current_platform() {
    static LinkOpenPlatform platform = DesktopLinkOpenPlatform();
    return platform;
}

void open_link(const std::string& url, const std::string& name) {
    int result = OpenLinkWith(url, current_platform());
    // The name is the profile's bytes, one character each.
    if (result <= 32) AfxMessageBox(LinkText(OpenLinkErrorText(result, name)), MB_ICONEXCLAMATION);
}

// Menu texts use "&" for access keys; a link's name is shown as it is.
QString menu_text(const std::string& text) {
    return LinkText(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}
} // namespace

LinkOpenPlatform DesktopLinkOpenPlatform() {
    LinkOpenPlatform platform;
    platform.shellOpen = [](const std::string& url) {
        return QDesktopServices::openUrl(QUrl(LinkText(url), QUrl::TolerantMode)) ? kShellSuccess
                                                                                  : SE_ERR_NOASSOC;
    };
    platform.readRegDefault = [](HKEY root, const std::string& subKey, std::string* value) {
        return ReadRegDefault(root, subKey, value);
    };
    platform.startProgram = [](const std::string& program, const std::vector<std::string>& args) {
        QStringList list;
        for (const std::string& arg : args)
            list << QString::fromStdString(arg);
        return QProcess::startDetached(QString::fromStdString(program), list) ? kShellSuccess : SE_ERR_FNF;
    };
    return platform;
}

void InstallLinkOpener() {
    SetLinkOpener(open_link);
}

void SetLinkOpenPlatform(const LinkOpenPlatform& platform) {
    current_platform() = platform;
}

int CQtLinkMenu::GetMenuItemCount() const {
    return static_cast<int>(m_menu->actions().size());
}

void CQtLinkMenu::DeleteMenu(int position) {
    QList<QAction*> actions = m_menu->actions();
    if (position < 0 || position >= actions.size()) return;
    QAction* action = actions[position];
    m_menu->removeAction(action);
    // A popup item takes its popup menu along.
    if (QMenu* popup = action->menu()) popup->deleteLater();
    if (action->parent() == m_menu) action->deleteLater();
}

void CQtLinkMenu::AppendItem(UINT commandId, const std::string& text) {
    QAction* action = m_router->CreateAction(commandId, menu_text(text), m_menu);
    m_menu->addAction(action);
}

void CQtLinkMenu::AppendPopup(const std::string& text, const CWebLinkNode* group) {
    QMenu* popup = m_menu->addMenu(menu_text(text));
    CommandRouter* router = m_router;
    // Filled when it is about to show, once, before the update pass sees its items: a tree of thousands
    // of nested groups costs one level per opening. The popup goes with the menu it belongs to, which is
    // rebuilt whenever the tree changes.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [popup, router, group] {
        if (popup->property("linksFilled").toBool()) return;
        popup->setProperty("linksFilled", true);
        CQtLinkMenu links(popup, router);
        group->BuildMenu(&links);
    });
    m_router->AttachMenu(popup);
}
