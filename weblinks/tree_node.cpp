#include "tree_node.h"

#include "profile.h"

#include <algorithm>

int g_nextTreeNodeId = 0;

namespace {
LinkOpenerFn g_linkOpener = nullptr;

bool present(const char* text) {
    return text && *text;
}

std::string entry_key(const char* prefix, int number) {
    return std::string(prefix) + std::to_string(number);
}
} // namespace

LinkOpenerFn SetLinkOpener(LinkOpenerFn opener) {
    LinkOpenerFn previous = g_linkOpener;
    g_linkOpener = opener;
    return previous;
}

CTreeNode::CTreeNode() : m_id(NextId()) {}

CTreeNode::~CTreeNode() {
    DeleteChildren();
}

int CTreeNode::NextId() {
    return g_nextTreeNodeId++;
}

CTreeNode* CTreeNode::Clone() const {
    auto* copy = new CTreeNode;
    copy->m_id = m_id;
    for (const CTreeNode* child : m_children)
        copy->AddChild(child->Clone());
    return copy;
}

void CTreeNode::AddChild(CTreeNode* node) {
    node->m_parent = this;
    m_children.push_back(node);
}

void CTreeNode::DeleteChildren() {
    std::vector<CTreeNode*> children;
    children.swap(m_children);
    for (CTreeNode* child : children)
        delete child;
}

BOOL CTreeNode::RemoveChild(CTreeNode* node) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if ((*it)->IsEqual(node)) {
            m_children.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

void CTreeNode::AdoptChild(CTreeNode* node) {
    CTreeNode* oldParent = node->m_parent;
    node->m_parent = this;
    m_children.push_back(node);
    if (oldParent) oldParent->DetachChild(node);
    // Adopting its own child leaves two pointers of which the first went: the node now sits last.
}

void CTreeNode::DetachChild(CTreeNode* node) {
    auto it = std::find(m_children.begin(), m_children.end(), node);
    if (it != m_children.end()) m_children.erase(it);
}

CTreeNode& CTreeNode::operator=(const CTreeNode& other) {
    if (&other == this) return *this;
    m_parent = other.m_parent;
    m_id = other.m_id;
    DeleteChildren();
    for (const CTreeNode* child : other.m_children)
        AddChild(child->Clone());
    return *this;
}

BOOL CTreeNode::IsEqual(const CTreeNode* other) const {
    if (other == this) return TRUE;
    return other && other->m_parent == m_parent && other->m_id == m_id &&
           other->m_children.size() == m_children.size();
}

CWebLinkNode::CWebLinkNode() = default;

CWebLinkNode::CWebLinkNode(const std::string& name, const std::string& url, const std::string& description)
    : m_description(description), m_url(url), m_name(name) {}

CWebLinkNode::~CWebLinkNode() = default;

CTreeNode* CWebLinkNode::Clone() const {
    auto* copy = new CWebLinkNode(m_name, m_url, m_description);
    for (const CTreeNode* child : m_children)
        copy->AddChild(child->Clone());
    return copy;
}

CWebLinkNode& CWebLinkNode::operator=(const CWebLinkNode& other) {
    if (&other == this) return *this;
    CTreeNode::operator=(other);
    m_name = other.m_name;
    m_url = other.m_url;
    m_description = other.m_description;
    return *this;
}

void CWebLinkNode::AppendClonesOf(const CWebLinkNode& other) {
    if (&other == this) return;
    for (const CTreeNode* child : other.m_children)
        AddChild(child->Clone());
}

void CWebLinkNode::FillTree(CLinkTreeControl* tree, CLinkTreeControl::Item parentItem) {
    int image = IsGroup() ? 0 : 1;
    CLinkTreeControl::Item item =
        tree->InsertItem(m_name, image, image, this, !m_children.empty(), parentItem);
    for (int i = 0; i < GetChildCount(); ++i)
        Child(i)->FillTree(tree, item);
}

void CWebLinkNode::FillTreeControl(CLinkTreeControl* tree, BOOL withRoot) {
    tree->DeleteAllItems();
    CLinkTreeControl::Item parent = nullptr;
    if (withRoot) parent = tree->InsertItem("Web Links", 0, 0, nullptr, false, nullptr);
    for (int i = 0; i < GetChildCount(); ++i)
        Child(i)->FillTree(tree, parent);
}

void CWebLinkNode::ParseEntry(const std::string& value) {
    ParseEntryAt(value, 0);
}

void CWebLinkNode::ParseEntryAt(std::string value, int depth) {
    // Each pass takes the first folder name off the path and descends into that group.
    CWebLinkNode* node = this;
    for (;;) {
        size_t bar = value.find('|');
        if (bar == std::string::npos) return;
        if (bar == 0) break;
        std::string path = value.substr(0, bar);
        size_t slash = path.find('\\');
        std::string folder = slash == std::string::npos ? path : path.substr(0, slash);
        value.erase(0, slash == std::string::npos ? bar : slash + 1);
        CWebLinkNode* group = nullptr;
        for (int i = 0; i < node->GetChildCount() && !group; ++i) {
            CWebLinkNode* child = node->Child(i);
            if (child->IsGroup() && child->m_name == folder) group = child;
        }
        if (!group) {
            group = new CWebLinkNode(folder, std::string());
            node->AddChild(group);
        }
        node = group;
        ++depth;
    }
    if (depth == 0) return;
    value.erase(0, 1);
    size_t bar = value.find('|');
    if (bar == std::string::npos) return;
    std::string name = value.substr(0, bar);
    value.erase(0, bar + 1);
    std::string url, description;
    bar = value.find('|');
    if (bar == std::string::npos) {
        url = value;
    } else {
        url = value.substr(0, bar);
        description = value.substr(bar + 1);
    }
    node->AddChild(new CWebLinkNode(name, url, description));
}

void CWebLinkNode::LoadFromProfile(const char* section, const char* countKey, const char* entryPrefix,
                                   const char* flagKey) {
    if (!present(section) || !present(countKey) || !present(entryPrefix)) return;
    m_disableConfig = flagKey ? static_cast<int>(GetAppProfileInt(section, flagKey, 0)) : 0;
    // A count from the file is outside input: a negative or huge one must not make start-up spin.
    int count = static_cast<int>(GetAppProfileInt(section, countKey, 0));
    count = std::clamp(count, 0, MAX_WEB_LINK_ENTRIES);
    for (int i = 0; i < count; ++i) {
        std::string value = GetAppProfileString(section, entry_key(entryPrefix, i).c_str(), "");
        if (!value.empty()) ParseEntry(value);
    }
}

int CWebLinkNode::SaveToProfile(const char* section, const char* countKey, const char* entryPrefix,
                                const char* flagKey) {
    if (!present(section) || !present(countKey) || !present(entryPrefix)) return 0;
    int counter = 0;
    SaveEntries(section, entryPrefix, std::string(), &counter);
    int result = WriteAppProfileInt(section, countKey, counter);
    if (flagKey) result = WriteAppProfileInt(section, flagKey, m_disableConfig);
    return result;
}

int CWebLinkNode::SaveEntries(const char* section, const char* entryPrefix, const std::string& path,
                              int* counter) {
    int result = 0;
    if (IsGroup()) {
        std::string inner = path;
        if (!m_name.empty()) {
            if (!inner.empty()) inner += '\\';
            inner += m_name;
        }
        for (int i = 0; i < GetChildCount(); ++i)
            result = Child(i)->SaveEntries(section, entryPrefix, inner, counter);
        return result;
    }
    ++*counter;
    std::string value = path + "|" + m_name + "|" + m_url + "|" + m_description;
    return WriteAppProfileString(section, entry_key(entryPrefix, *counter - 1).c_str(), value.c_str());
}

void CWebLinkNode::BuildMenu(CLinkMenu* menu) const {
    for (int i = 0; i < GetChildCount(); ++i) {
        const CWebLinkNode* child = Child(i);
        if (child->IsGroup()) {
            child->BuildMenu(menu->AppendPopup(child->m_name));
        } else {
            // A command outside the routed range would reach no handler; such a link stays in the pane.
            UINT id = ID_WEBLINK_FIRST + static_cast<UINT>(child->m_id);
            if (child->m_id >= 0 && id <= ID_WEBLINK_LAST) menu->AppendItem(id, child->m_name);
        }
    }
}

void CWebLinkNode::RebuildMenu(CLinkMenu* menu) const {
    for (int position = menu->GetMenuItemCount() - 1; position >= 2; --position)
        menu->DeleteMenu(position);
    BuildMenu(menu);
}

CWebLinkNode* CWebLinkNode::FindByCommand(UINT commandId) {
    for (int i = 0; i < GetChildCount(); ++i)
        if (static_cast<UINT>(Child(i)->m_id) + ID_WEBLINK_FIRST == commandId) return Child(i);
    for (int i = 0; i < GetChildCount(); ++i)
        if (CWebLinkNode* found = Child(i)->FindByCommand(commandId)) return found;
    return nullptr;
}

BOOL CWebLinkNode::OpenLinkByCommand(UINT commandId) {
    CWebLinkNode* node = FindByCommand(commandId);
    if (!node) return FALSE;
    node->OpenLink();
    return TRUE;
}

void CWebLinkNode::OpenLink() const {
    // A group matches its id too but has nothing to open.
    if (g_linkOpener && !m_url.empty()) g_linkOpener(m_url);
}

void CWebLinkNode::RenumberSubtree() {
    int next = 0;
    struct Walk {
        static void run(CTreeNode* node, int* next) {
            for (CTreeNode* child : node->m_children) {
                child->m_id = (*next)++;
                run(child, next);
            }
        }
    };
    Walk::run(this, &next);
}
