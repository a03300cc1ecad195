// What the link trees and the Web Link Manager decide, apart from any window: where a dragged item may be
// dropped, when the tree scrolls and expands during a drag, unique names after a move, which fields and
// buttons the manager enables, and how its field edits reach a node.
#pragma once

#include <functional>
#include <string>

class CWebLinkNode;

// What lies under the cursor during a drag.
enum class DropHit {
    None,    // no item
    TopItem, // the "Web Links" item, which carries no node
    Group,
    Link,
};

struct DropCheck {
    bool targetIsHit; // the item hit becomes the drop target (else none)
    bool canDrop;
};

// One mouse move of a drag. draggedOrBelow: the item hit is the dragged item or lies below it.
DropCheck EvaluateDrop(bool dragIsLink, DropHit hit, bool draggedOrBelow, bool insideTree);

struct ExpandTimerStep {
    bool kill;
    bool start;
};
// The expand timer when the drop target changes: a change to no target restarts it, any other change
// starts it only when it is not running.
ExpandTimerStep ExpandTimerOnTargetChange(bool newTargetIsNull, bool timerRunning);

// One autoscroll tick: -1 a line up, +1 a line down, 0 nothing. top and bottom are the tree's client
// edges, y the cursor, all in screen coordinates; tick counts the timer's ticks.
int AutoscrollDirection(int y, int top, int bottom, unsigned tick);

// name, or name followed by 1, 2, 3 ... until taken says no.
std::string UniqueSiblingName(const std::string& name, const std::function<bool(const std::string&)>& taken);

// The manager's fields and buttons for a selection (null: none or the "Web Links" item).
struct LinkFieldState {
    bool name, description, url; // enabled fields
    bool remove, addGroup, addLink;
};
LinkFieldState FieldStateFor(const CWebLinkNode* node);

// Field limits of the manager.
constexpr int MAX_LINK_NAME_CHARS = 12;
constexpr int MAX_LINK_DESCRIPTION_CHARS = 40;
constexpr int MAX_LINK_URL_CHARS = 1024;
// Characters the profile form cannot carry in a field: '|' ends the name and the URL, '\' splits the
// folder path of group names.
extern const char kRefusedInName[];
extern const char kRefusedInUrl[];
extern const char kRefusedInDescription[];
std::string WithoutChars(const std::string& text, const char* refused);

// The name a typed Name field gives a node: without surrounding blanks; an empty one keeps oldName.
std::string CommittedLinkName(const std::string& oldName, const std::string& typedName);

// Writes enabled field texts back into node; the name loses surrounding blanks, and an empty one keeps
// the old name. Returns true when anything
// changed; *nameChanged tells the caller to rename the item.
bool CommitLinkFields(CWebLinkNode* node, const LinkFieldState& state, const std::string& name,
                      const std::string& description, const std::string& url, bool* nameChanged);

// The refusal of Add Link when the links are at the most a save keeps (MAX_WEB_LINK_ENTRIES).
extern const char kAddLinkErrorTitle[];
std::string TooManyLinksText();

std::string DeleteQuestionTitle(bool group);
std::string DeleteQuestionText(bool group);
