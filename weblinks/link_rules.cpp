/*
 * Pure decision helpers for the link trees and the Web Link Manager. Each one takes plain flags,
 * numbers or a node and returns an answer, and the window code acts on that answer. Nothing here
 * keeps state between calls, so the same inputs always give the same result.
 */
#include "link_rules.h"

#include "tree_node.h"

const char kRefusedInName[] = "|\\";
const char kRefusedInUrl[] = "|";
const char kRefusedInDescription[] = "";

// Later rules override earlier ones: a hit on the dragged item or anything below it, or on any
// link, clears both the target and the drop. Example: a group dragged over empty space inside the
// tree gives {false, true}, a drop with no target that the tree turns into the root when the
// button is released.
DropCheck EvaluateDrop(bool dragIsLink, DropHit hit, bool draggedOrBelow, bool insideTree) {
    DropCheck check{hit != DropHit::None, true};
    // A link always lies inside a group: the root (empty space or the top item) does not take one.
    if (dragIsLink && (hit == DropHit::None || hit == DropHit::TopItem) && insideTree) check.canDrop = false;
    if (hit != DropHit::None && draggedOrBelow) check = {false, false};
    if (hit == DropHit::Link) check = {false, false};
    return check;
}

// Traced: running with a change to no target gives {kill, start}, so the timer restarts; running
// with a change to an item gives {false, false}; stopped gives {false, true}.
ExpandTimerStep ExpandTimerOnTargetChange(bool newTargetIsNull, bool timerRunning) {
    ExpandTimerStep step{false, false};
    if (timerRunning && newTargetIsNull) {
        step.kill = true;
        timerRunning = false;
    }
    step.start = !timerRunning;
    return step;
}

// The scroll zone is the 10 pixels inside each edge and everything beyond it; the farther out the
// cursor is, the fewer ticks pass between lines. Example: y 40 above top gives a distance of 50
// and every = 6 - 2 = 4, so every fourth tick scrolls; a distance under 20 scrolls every sixth
// tick, and 100 or more scrolls every tick.
int AutoscrollDirection(int y, int top, int bottom, unsigned tick) {
    auto every = [](int distance) {
        int n = 6 - distance / 20;
        return static_cast<unsigned>(n < 1 ? 1 : n);
    };
    if (y < top + 10) return tick % every(top + 10 - y) == 0 ? -1 : 0;
    if (y > bottom - 10) return tick % every(y - (bottom - 10)) == 0 ? 1 : 0;
    return 0;
}

// The suffix always goes on the original name, not on the last candidate: with "News" and "News1"
// taken, the result is "News2".
std::string UniqueSiblingName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    std::string candidate = name;
    for (int n = 1; taken(candidate); ++n)
        candidate = name + std::to_string(n);
    return candidate;
}

// Null enables only Add Group. A group gets Name, Remove and both Add buttons, but no Description
// or URL. A link gets all three fields, Remove and Add Link, but not Add Group.
LinkFieldState FieldStateFor(const CWebLinkNode* node) {
    if (!node) return {false, false, false, false, true, false};
    if (node->IsGroup()) return {true, false, false, true, true, true};
    return {true, true, true, true, false, true};
}

// Order is kept and each refused character is dropped wherever it appears, not only at the ends.
std::string WithoutChars(const std::string& text, const char* refused) {
    std::string out;
    for (char c : text) {
        bool drop = false;
        for (const char* r = refused; *r; ++r)
            drop = drop || c == *r;
        if (!drop) out += c;
    }
    return out;
}

std::string CommittedLinkName(const std::string& oldName, const std::string& typedName) {
    // The profile trims its values: a blank at the front of a top-level group's name would be lost, and a
    // group named only with blanks would lose its links at the next start. Names are kept trimmed.
    size_t first = typedName.find_first_not_of(" \t");
    size_t last = typedName.find_last_not_of(" \t");
    // Text that is empty or all blanks gives npos here and keeps the old name. Example: "  Home\t"
    // gives first 2 and last 5, so the result is "Home".
    if (first == std::string::npos) return oldName;
    return typedName.substr(first, last - first + 1);
}

const char kAddLinkErrorTitle[] = "Add Error!";

std::string TooManyLinksText() {
    return "Unable to add link!\n\nThe web links already hold " + std::to_string(MAX_WEB_LINK_ENTRIES) +
           " links,\nas many as can be saved.";
}

bool CommitLinkFields(CWebLinkNode* node, const LinkFieldState& state, const std::string& typedName,
                      const std::string& description, const std::string& url, bool* nameChanged) {
    bool modified = false;
    *nameChanged = false;
    if (!node) return false;
    // The trimmed name is worked out even when the name field is disabled, but it is only applied
    // when state.name is set. Each field is compared first, so an unchanged text neither calls its
    // setter nor counts as a change.
    const std::string name = CommittedLinkName(node->m_name, typedName);
    if (state.name && name != node->m_name) {
        node->SetName(name);
        *nameChanged = true;
        modified = true;
    }
    if (state.description && description != node->m_description) {
        node->SetDescription(description);
        modified = true;
    }
    if (state.url && url != node->m_url) {
        node->SetURL(url);
        modified = true;
    }
    return modified;
}

std::string DeleteQuestionTitle(bool group) {
    // The title and text differ only by group versus link; the group wording warns that its
    // children go with it.
    return std::string("Delete ") + (group ? "Group" : "Link") + "?";
}

std::string DeleteQuestionText(bool group) {
    return std::string("This will permanently delete the\nselected ") +
           (group ? "group and all of its children.\n\n" : "link.\n\n") + "Are you certain you wish to\n" +
           "continue?";
}
