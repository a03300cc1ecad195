// The window half of opening links and of the web-links menu: the desktop's handler through
// QDesktopServices, the fallback program through QProcess with an argument list, failures in a message box;
// and a QMenu seen as the menu a links tree is built into.
#pragma once

#include "open_link.h"
#include "tree_node.h"

class CommandRouter;
class QMenu;

// Installs the opener CWebLinkNode::OpenLink uses. A platform given here replaces the desktop's (tests).
void InstallLinkOpener();
void SetLinkOpenPlatform(const LinkOpenPlatform& platform);
LinkOpenPlatform DesktopLinkOpenPlatform();

class CQtLinkMenu : public CLinkMenu {
  public:
    CQtLinkMenu(QMenu* menu, CommandRouter* router) : m_menu(menu), m_router(router) {}
    int GetMenuItemCount() const override;
    void DeleteMenu(int position) override;
    void AppendItem(UINT commandId, const std::string& text) override;
    void AppendPopup(const std::string& text, const CWebLinkNode* group) override;

  private:
    QMenu* m_menu;
    CommandRouter* m_router;
};
