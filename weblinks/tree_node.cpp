/*
 * Holds the web-links tree as owned node pointers and moves it between three forms: lines of a
 * profile section, a tree control and a menu. Loading reads the section once and keeps the first
 * line of each numbered entry below the clamped count. It then parses each value into folder
 * groups and a link, using a per-load index of group names for wide nodes. Saving walks the tree
 * depth first into replacement lines that go where the section's old entries stood. Links carry
 * ids that map to menu commands; RenumberSubtree must run after copying so those commands stay in
 * the routed range, and OpenLink goes through the opener installed with SetLinkOpener.
 */
#include "tree_node.h"

#include "ascii_case.h"
#include "diagnostics.h"
#include "profile.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// Post-incremented by NextId, so the first node made in a run gets 0; nothing here resets it.
int g_nextTreeNodeId = 0;

namespace {
// Null until SetLinkOpener installs one; OpenLink checks it on every call.
LinkOpenerFn g_linkOpener = nullptr;

// Null and empty both count as missing, so the profile calls given either do nothing.
bool present(const char* text) {
    return text && *text;
}

std::string entry_key(const char* prefix, int number) {
    return std::string(prefix) + std::to_string(number);
}
} // namespace

// Returns the previous opener so a caller can put it back later.
LinkOpenerFn SetLinkOpener(LinkOpenerFn opener) {
    LinkOpenerFn previous = g_linkOpener;
    g_linkOpener = opener;
    return previous;
}

CTreeNode::CTreeNode() : m_id(NextId()) {}

// Children are owned: destroying a node deletes its whole subtree.
CTreeNode::~CTreeNode() {
    DeleteChildren();
}

int CTreeNode::NextId() {
    return g_nextTreeNodeId++;
}

// Ids are kept throughout, so each cloned node matches its source's id; AddChild points each
// cloned child at its new parent, while the copy itself keeps a null parent.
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

// Emptying m_children before any delete means the vector is never read while children are
// destroyed; each child's destructor in turn deletes its own subtree.
void CTreeNode::DeleteChildren() {
    std::vector<CTreeNode*> children;
    children.swap(m_children);
    for (CTreeNode* child : children)
        delete child;
}

// Matches by IsEqual, not by pointer, and never deletes: the caller keeps the removed node.
BOOL CTreeNode::RemoveChild(CTreeNode* node) {
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if ((*it)->IsEqual(node)) {
            m_children.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// The parent is reassigned and the node appended before it leaves its old parent; the node itself
// is never copied or deleted.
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

// The guard matters: without it DeleteChildren would destroy the very children the loop then
// clones. Parent and id are copied along with clones of the children.
CTreeNode& CTreeNode::operator=(const CTreeNode& other) {
    if (&other == this) return *this;
    m_parent = other.m_parent;
    m_id = other.m_id;
    DeleteChildren();
    for (const CTreeNode* child : other.m_children)
        AddChild(child->Clone());
    return *this;
}

// Besides the same pointer, two nodes are equal when they share parent and id and have the same
// number of children; the children themselves are not compared.
BOOL CTreeNode::IsEqual(const CTreeNode* other) const {
    if (other == this) return TRUE;
    return other && other->m_parent == m_parent && other->m_id == m_id &&
           other->m_children.size() == m_children.size();
}

CWebLinkNode::CWebLinkNode() = default;

CWebLinkNode::CWebLinkNode(const std::string& name, const std::string& url, const std::string& description)
    : m_description(description), m_url(url), m_name(name) {}

CWebLinkNode::~CWebLinkNode() = default;

// Built through the constructor, so the copy and each cloned descendant draw fresh ids instead of
// keeping the source's; m_disableConfig is not carried over.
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

// The guard stops a node from cloning its own children while appending to the same vector it
// iterates.
void CWebLinkNode::AppendClonesOf(const CWebLinkNode& other) {
    if (&other == this) return;
    for (const CTreeNode* child : other.m_children)
        AddChild(child->Clone());
}

// Image 0 marks a group and 1 a link; the item is inserted before its children so they can be
// placed under it, giving a preorder fill.
void CWebLinkNode::FillTree(CLinkTreeControl* tree, CLinkTreeControl::Item parentItem) {
    int image = IsGroup() ? 0 : 1;
    CLinkTreeControl::Item item =
        tree->InsertItem(m_name, image, image, this, !m_children.empty(), parentItem);
    for (int i = 0; i < GetChildCount(); ++i)
        Child(i)->FillTree(tree, item);
}

// With withRoot a "Web Links" item without a node heads the tree; this node itself never gets an
// item either way.
void CWebLinkNode::FillTreeControl(CLinkTreeControl* tree, BOOL withRoot) {
    tree->DeleteAllItems();
    CLinkTreeControl::Item parent = nullptr;
    if (withRoot) parent = tree->InsertItem("Web Links", 0, 0, nullptr, false, nullptr);
    for (int i = 0; i < GetChildCount(); ++i)
        Child(i)->FillTree(tree, parent);
}

// The first group of each name among a node's children, kept while a profile is read for nodes with many
// children (a top level of thousands of groups would otherwise be scanned once for every entry).
struct CWebLinkNode::GroupIndex {
    // Nodes with at most this many children are scanned directly and never indexed.
    static constexpr size_t kScanLimit = 16;
    std::unordered_map<const CWebLinkNode*, std::unordered_map<std::string, CWebLinkNode*>> groups;

    // emplace keeps the first group of each name, so an indexed look-up returns what a scan from
    // the front would. Example: children [News group, News group] map News to the first.
    CWebLinkNode* Find(CWebLinkNode* node, const std::string& name) {
        auto it = groups.find(node);
        if (it == groups.end()) {
            if (node->m_children.size() <= kScanLimit) {
                for (int i = 0; i < node->GetChildCount(); ++i) {
                    CWebLinkNode* child = node->Child(i);
                    if (child->IsGroup() && child->m_name == name) return child;
                }
                return nullptr;
            }
            auto& names = groups[node];
            for (int i = 0; i < node->GetChildCount(); ++i)
                if (node->Child(i)->IsGroup()) names.emplace(node->Child(i)->m_name, node->Child(i));
            it = groups.find(node);
        }
        auto found = it->second.find(name);
        return found == it->second.end() ? nullptr : found->second;
    }
    // Only parents already indexed are updated; an unindexed parent is scanned on its next Find
    // and sees the new child anyway.
    void Added(CWebLinkNode* parent, CWebLinkNode* child) {
        auto it = groups.find(parent);
        if (it != groups.end() && child->IsGroup()) it->second.emplace(child->m_name, child);
    }
};

// Without an index, each folder look-up scans the node's children from the front.
void CWebLinkNode::ParseEntry(const std::string& value) {
    ParseEntryAt(value, nullptr);
}

void CWebLinkNode::ParseEntryAt(const std::string& value, GroupIndex* index) {
    auto add_child = [index](CWebLinkNode* parent, CWebLinkNode* child) {
        parent->AddChild(child);
        if (index) index->Added(parent, child);
    };
    // Each pass takes the first folder name off the path and descends into that group. The value is read
    // from a moving start, so a path of thousands of folders costs its length once.
    CWebLinkNode* node = this;
    int depth = 0;
    size_t at = 0;
    // A value with no '|' has no end to its path and adds nothing.
    const size_t pathEnd = value.find('|');
    if (pathEnd == std::string::npos) return;
    while (at != pathEnd) {
        // Example: for A\B|name|url|desc pathEnd is 3; the first pass finds the backslash at 1,
        // takes folder A and moves at to 2; the second finds none, takes B and sets at to pathEnd,
        // ending the loop at depth 2.
        const void* found = std::memchr(value.data() + at, '\\', pathEnd - at);
        size_t end = found ? static_cast<size_t>(static_cast<const char*>(found) - value.data()) : pathEnd;
        std::string folder = value.substr(at, end - at);
        at = found ? end + 1 : pathEnd;
        CWebLinkNode* group = nullptr;
        if (index) {
            group = index->Find(node, folder);
        } else {
            for (int i = 0; i < node->GetChildCount() && !group; ++i) {
                CWebLinkNode* child = node->Child(i);
                if (child->IsGroup() && child->m_name == folder) group = child;
            }
        }
        // A missing folder becomes a new group with an empty URL, and goes through add_child so
        // the index learns of it.
        if (!group) {
            group = new CWebLinkNode(folder, std::string());
            add_child(node, group);
        }
        node = group;
        ++depth;
    }
    if (depth == 0) return;
    // Skips the '|' that ends the path; in the example at becomes 4 and the next bar, at 8, closes
    // the name.
    ++at;
    size_t bar = value.find('|', at);
    if (bar == std::string::npos) return;
    std::string name = value.substr(at, bar - at);
    at = bar + 1;
    std::string url, description;
    bar = value.find('|', at);
    // Without a third '|' the rest is the URL and the description stays empty.
    if (bar == std::string::npos) {
        url = value.substr(at);
    } else {
        url = value.substr(at, bar - at);
        description = value.substr(bar + 1);
    }
    add_child(node, new CWebLinkNode(name, url, description));
}

namespace {
// The number n when key is prefix followed by n in decimal, as "%s%d" writes it; -1 otherwise.
long entry_number(const std::string& key, const std::string& prefix) {
    // The prefix compares without case and the key must be longer than it: with prefix Link, link7
    // gives 7 while Link alone gives -1.
    if (key.size() <= prefix.size() || !SameTextIgnoringCase(key.substr(0, prefix.size()), prefix)) return -1;
    const size_t first = prefix.size();
    // A leading zero (Link07) is refused so each number has one spelling, and at most nine digits
    // keep the number below 10^9, inside a long.
    if (key.size() - first > 9 || (key[first] == '0' && key.size() - first > 1)) return -1;
    long number = 0;
    for (size_t i = first; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return -1;
        number = number * 10 + (key[i] - '0');
    }
    return number;
}

// A value as a string read of its key gives it: without enclosing quotes, at most the longest value, and
// up to a terminator the file may hold.
std::string read_value(const std::string& line, size_t equals) {
    // A line without '=' gives an empty value, which loading skips.
    if (equals == std::string::npos) return std::string();
    std::string value = line.substr(equals + 1);
    // Only a quote of the same kind at both ends is stripped.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    if (value.size() > APP_PROFILE_VALUE_MAX) value.resize(APP_PROFILE_VALUE_MAX);
    // Cuts the value at its first NUL byte, if it holds one.
    value.resize(std::strlen(value.c_str()));
    return value;
}
} // namespace

void CWebLinkNode::LoadFromProfile(const char* section, const char* countKey, const char* entryPrefix,
                                   const char* flagKey) {
    // Missing names leave the node as it was, m_disableConfig included.
    if (!present(section) || !present(countKey) || !present(entryPrefix)) return;
    m_disableConfig = flagKey ? static_cast<int>(GetAppProfileInt(section, flagKey, 0)) : 0;
    // A count from the file is outside input: a negative or huge one must not make start-up spin.
    int count = static_cast<int>(GetAppProfileInt(section, countKey, 0));
    if (count > MAX_WEB_LINK_ENTRIES)
        ReportDiagnostic("Web links: \"%s\" is %d; only the first %d entries are read", countKey, count,
                         MAX_WEB_LINK_ENTRIES);
    // Example: -5 becomes 0 and returns below; 25000 is reported above and becomes 10000.
    count = std::clamp(count, 0, MAX_WEB_LINK_ENTRIES);
    if (count == 0) return;
    // One read of the section; the first line of each key counts, as a key look-up finds it.
    std::vector<std::string> values(static_cast<size_t>(count));
    std::vector<bool> seen(static_cast<size_t>(count));
    const std::string prefix = entryPrefix;
    // Keys are the text before '='; numbers at or above count and repeats of a number already seen
    // are skipped.
    for (const std::string& line : GetAppProfileSection(section)) {
        size_t equals = line.find('=');
        long number = entry_number(line.substr(0, equals), prefix);
        if (number < 0 || number >= count || seen[static_cast<size_t>(number)]) continue;
        seen[static_cast<size_t>(number)] = true;
        values[static_cast<size_t>(number)] = read_value(line, equals);
    }
    GroupIndex index;
    // Entries are parsed in numeric order, not file order, and are added to whatever children this
    // node already has; the index lives only for this load.
    for (const std::string& value : values)
        if (!value.empty()) ParseEntryAt(value, &index);
}

int CWebLinkNode::SaveToProfile(const char* section, const char* countKey, const char* entryPrefix,
                                const char* flagKey) {
    if (!present(section) || !present(countKey) || !present(entryPrefix)) return 0;
    // Copies of the names, since the edit may run later, at the end of a save scope, when the
    // caller's strings may be gone; flagKey is kept only to tell whether a flag was asked for.
    const std::string count = countKey, prefix = entryPrefix, flag = flagKey ? flagKey : "";
    return EditAppProfileSection(
        section, [this, count, prefix, flag, flagKey](std::vector<std::string>* lines) {
            ReplaceProfileLines(count.c_str(), prefix.c_str(), flagKey ? flag.c_str() : nullptr, lines);
        });
}

void CWebLinkNode::ReplaceProfileLines(const char* countKey, const char* entryPrefix, const char* flagKey,
                                       std::vector<std::string>* lines) {
    if (!present(countKey) || !present(entryPrefix)) return;
    // The root's old lines go, entries above a shorter save's count with them; the new ones take the place
    // of the first.
    const std::string prefix = entryPrefix;
    size_t place = std::string::npos;
    std::vector<std::string> kept;
    kept.reserve(lines->size());
    // Owned lines are the count key, the flag key and every prefix-number key, compared without
    // case; all are dropped, so old entries above the new count vanish.
    for (std::string& line : *lines) {
        const std::string key = line.substr(0, line.find('='));
        bool owned = SameTextIgnoringCase(key, countKey) || (flagKey && SameTextIgnoringCase(key, flagKey)) ||
                     entry_number(key, prefix) >= 0;
        if (!owned) {
            kept.push_back(std::move(line));
        } else if (place == std::string::npos) {
            place = kept.size();
        }
    }
    // Example: [A=1, Count=3, Link0=x, B=2] keeps [A=1, B=2] with place 1, and the new count,
    // entries and flag go between A and B; with no owned line they go at the end.
    if (place == std::string::npos) place = kept.size();
    std::vector<std::string> mine;
    int counter = 0;
    // The walk starts with an empty path; a root with a name would add it as the first folder.
    SaveEntries(entryPrefix, std::string(), &counter, &mine);
    // CountLinks exceeds counter only when the limit stopped the walk.
    if (CountLinks() > counter)
        ReportDiagnostic("Web links: %d links; only the first %d are saved under \"%s\"", CountLinks(),
                         counter, entryPrefix);
    mine.insert(mine.begin(), std::string(countKey) + "=" + std::to_string(counter));
    if (flagKey) mine.push_back(std::string(flagKey) + "=" + std::to_string(m_disableConfig));
    kept.insert(kept.begin() + static_cast<long>(place), std::make_move_iterator(mine.begin()),
                std::make_move_iterator(mine.end()));
    lines->swap(kept);
}

void CWebLinkNode::SaveEntries(const char* entryPrefix, const std::string& path, int* counter,
                               std::vector<std::string>* lines) const {
    // A group adds its name to the path and writes nothing itself, so a group with no links leaves
    // no line. Example: an unnamed root, then groups News and Tech, then a link gives
    // Link0=News\Tech|name|url|desc.
    if (IsGroup()) {
        std::string inner = path;
        if (!m_name.empty()) {
            if (!inner.empty()) inner += '\\';
            inner += m_name;
        }
        // The check in the loop stops the walk once the limit is reached instead of visiting the
        // rest of the tree.
        for (int i = 0; i < GetChildCount() && *counter < MAX_WEB_LINK_ENTRIES; ++i)
            Child(i)->SaveEntries(entryPrefix, inner, counter, lines);
        return;
    }
    if (*counter >= MAX_WEB_LINK_ENTRIES) return;
    lines->push_back(entry_key(entryPrefix, (*counter)++) + "=" + path + "|" + m_name + "|" + m_url + "|" +
                     m_description);
}

int CWebLinkNode::CountLinks() const {
    int links = IsGroup() ? 0 : 1;
    for (const CTreeNode* child : m_children)
        links += static_cast<const CWebLinkNode*>(child)->CountLinks();
    return links;
}

// Only one level is built: groups become popups that the menu fills when they show.
void CWebLinkNode::BuildMenu(CLinkMenu* menu) const {
    for (int i = 0; i < GetChildCount(); ++i) {
        const CWebLinkNode* child = Child(i);
        if (child->IsGroup()) {
            menu->AppendPopup(child->m_name, child);
        } else {
            // A command outside the routed range would reach no handler; such a link stays in the pane.
            UINT id = ID_WEBLINK_FIRST + static_cast<UINT>(child->m_id);
            if (child->m_id >= 0 && id <= ID_WEBLINK_LAST) menu->AppendItem(id, child->m_name);
        }
    }
}

void CWebLinkNode::RebuildMenu(CLinkMenu* menu) const {
    // Deleting from the last position down means the positions still to delete never shift;
    // positions 0 and 1 stay.
    for (int position = menu->GetMenuItemCount() - 1; position >= 2; --position)
        menu->DeleteMenu(position);
    BuildMenu(menu);
}

CWebLinkNode* CWebLinkNode::FindByCommand(UINT commandId) {
    // Direct children are checked before any subtree is searched, so a match nearer this node
    // wins.
    for (int i = 0; i < GetChildCount(); ++i)
        if (static_cast<UINT>(Child(i)->m_id) + ID_WEBLINK_FIRST == commandId) return Child(i);
    for (int i = 0; i < GetChildCount(); ++i)
        if (CWebLinkNode* found = Child(i)->FindByCommand(commandId)) return found;
    return nullptr;
}

// TRUE means a node was found, even when OpenLink then had nothing to open.
BOOL CWebLinkNode::OpenLinkByCommand(UINT commandId) {
    CWebLinkNode* node = FindByCommand(commandId);
    if (!node) return FALSE;
    node->OpenLink();
    return TRUE;
}

void CWebLinkNode::OpenLink() const {
    // A group matches its id too but has nothing to open.
    if (g_linkOpener && !m_url.empty()) g_linkOpener(m_url, m_name);
}

// This node keeps its own id; only its descendants are renumbered.
void CWebLinkNode::RenumberSubtree() {
    int nextLink = 0, nextGroup = -1;
    // Children are pushed in reverse so the first child sits at the back and comes out first.
    // Example: children [G holding L1, L2] and L3 give G -1, L1 0, L2 1, L3 2.
    std::vector<CTreeNode*> pending(m_children.rbegin(), m_children.rend());
    // Depth first without recursion, so a tree nested thousands deep costs no stack.
    while (!pending.empty()) {
        auto* node = static_cast<CWebLinkNode*>(pending.back());
        pending.pop_back();
        node->m_id = node->IsGroup() ? nextGroup-- : nextLink++;
        pending.insert(pending.end(), node->m_children.rbegin(), node->m_children.rend());
    }
}
