// The web-links tree: groups (nodes without URL) and links, the process-wide node ids, copying and moving
// subtrees, filling a tree control or a menu from a subtree, and the form a links root takes in the
// application profile (section "WebLinks": a count key and numbered entries
// "folder\path|name|url|description").
#pragma once

#include "settings_store.h"
#include "wintypes.h"

#include <string>
#include <vector>

// Node ids come from one counter for the whole run; every construction draws one.
extern int g_nextTreeNodeId;

class CTreeNode {
  public:
    CTreeNode();
    virtual ~CTreeNode();
    CTreeNode(const CTreeNode&) = delete;

    // A copy of this node and its subtree with this node's id; the caller sets the parent.
    virtual CTreeNode* Clone() const;

    void AddChild(CTreeNode* node);
    void DeleteChildren();
    // Removes, without deleting, the first child IsEqual to node; true when one was removed.
    BOOL RemoveChild(CTreeNode* node);
    CTreeNode* GetChild(int i) const { return m_children[static_cast<size_t>(i)]; }
    // Moves node (which has a parent) to the end of this node's children.
    void AdoptChild(CTreeNode* node);
    // Removes the first child pointer equal to node, without deleting it.
    void DetachChild(CTreeNode* node);
    CTreeNode& operator=(const CTreeNode& other);
    BOOL IsEqual(const CTreeNode* other) const;
    static int NextId();

    std::vector<CTreeNode*> m_children;
    CTreeNode* m_parent = nullptr;
    int m_id;
};

// What filling a tree needs of a tree control; items are opaque handles, null for the top level.
class CLinkTreeControl {
  public:
    using Item = void*;
    virtual ~CLinkTreeControl() = default;
    virtual void DeleteAllItems() = 0;
    // Inserts last under parent; node is the item data (null for none).
    virtual Item InsertItem(const std::string& text, int image, int selectedImage, class CWebLinkNode* node,
                            bool hasChildren, Item parent) = 0;
};

// What building the web-links menu needs of a menu; positions count from 0.
class CLinkMenu {
  public:
    virtual ~CLinkMenu() = default;
    virtual int GetMenuItemCount() const = 0;
    virtual void DeleteMenu(int position) = 0;
    virtual void AppendItem(UINT commandId, const std::string& text) = 0;
    // Appends a popup item for group. The menu fills it (group->BuildMenu) only when it is about to show,
    // so that opening a menu costs one level of the tree however deep the tree is.
    virtual void AppendPopup(const std::string& text, const class CWebLinkNode* group) = 0;
};

constexpr UINT ID_WEBLINK_FIRST = 41001;
constexpr UINT ID_WEBLINK_LAST = 41999;
// The most links a root holds, far more than anyone keeps: loading reads at most this many entries, saving
// writes at most this many links, and the Web Link Manager adds no link past it.
constexpr int MAX_WEB_LINK_ENTRIES = 10000;

class CWebLinkNode : public CTreeNode, public CLinkTreeProfile {
  public:
    CWebLinkNode();
    CWebLinkNode(const std::string& name, const std::string& url, const std::string& description = {});
    ~CWebLinkNode() override;

    CTreeNode* Clone() const override;
    CWebLinkNode& operator=(const CWebLinkNode& other);

    std::string GetName() const { return m_name; }
    std::string GetURL() const { return m_url; }
    std::string GetDescription() const { return m_description; }
    void SetName(const std::string& name) { m_name = name; }
    void SetURL(const std::string& url) { m_url = url; }
    void SetDescription(const std::string& description) { m_description = description; }
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CWebLinkNode* Child(int i) const { return static_cast<CWebLinkNode*>(GetChild(i)); }
    bool IsGroup() const { return m_url.empty(); }
    // The links of this subtree (this node included when it is one).
    int CountLinks() const;

    // Appends copies of other's children after this node's own.
    void AppendClonesOf(const CWebLinkNode& other);
    void FillTree(CLinkTreeControl* tree, CLinkTreeControl::Item parentItem);
    void FillTreeControl(CLinkTreeControl* tree, BOOL withRoot);

    void ParseEntry(const std::string& value);
    // Reads the section once, however many entries it holds.
    void LoadFromProfile(const char* section, const char* countKey, const char* entryPrefix,
                         const char* flagKey) override;
    // Writes the root's keys into the section in one replacement of the profile, reading the section's
    // other keys under the same lock (in a save scope, at its end: the root must live until then).
    int SaveToProfile(const char* section, const char* countKey, const char* entryPrefix,
                      const char* flagKey);
    void ReplaceProfileLines(const char* countKey, const char* entryPrefix, const char* flagKey,
                             std::vector<std::string>* lines) override;
    // Appends the "prefix<n>=value" lines of this subtree's links, depth first, at most
    // MAX_WEB_LINK_ENTRIES in all.
    void SaveEntries(const char* entryPrefix, const std::string& path, int* counter,
                     std::vector<std::string>* lines) const;

    // The menu of a links tree: links become commands ID_WEBLINK_FIRST + id, groups popups.
    void BuildMenu(CLinkMenu* menu) const;
    // Keeps the menu's first two items and appends the tree after them.
    void RebuildMenu(CLinkMenu* menu) const;
    // The node of this subtree whose command the id is (direct children first), or null.
    CWebLinkNode* FindByCommand(UINT commandId);
    BOOL OpenLinkByCommand(UINT commandId);
    // Opens the URL through the installed opener (see SetLinkOpener); reports failures itself.
    void OpenLink() const;
    // Gives this subtree's links fresh ids from 0 in depth-first order, so a rebuilt tree's commands stay
    // inside the routed range however many copies the run has made, and the first 999 links have commands
    // however many groups lie between them. Groups, which carry no command, take ids below 0.
    void RenumberSubtree();

    int m_disableConfig = 0;
    std::string m_description;
    std::string m_url;
    std::string m_name;

  private:
    struct GroupIndex;
    void ParseEntryAt(const std::string& value, GroupIndex* index);
};

// The opener of links, installed by the window half; without one OpenLink does nothing. The name is for
// what it tells the user.
using LinkOpenerFn = void (*)(const std::string& url, const std::string& name);
LinkOpenerFn SetLinkOpener(LinkOpenerFn opener);
