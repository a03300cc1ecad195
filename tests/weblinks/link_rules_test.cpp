/*
 * Tests the rules behind the web link tree and its manager dialog as plain functions called with
 * values, with no window: the drop table, the expand timer, autoscroll speed, free sibling names,
 * enabled fields, writing edited fields, refused characters and the delete question. Each test
 * builds its inputs, calls one rule and compares the result with expected values.
 */
#include "link_rules.h"

#include "tree_node.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Drops onto the dragged item or below it, and links onto links, are never allowed. A link may go
// into a group, hits the top item without being allowed there, and hits nothing on empty space. A
// group may go onto a group, the top item or empty space, and outside the tree nothing is hit yet
// the drop is allowed.
TEST(DropRules, TheTable) {
    struct Case {
        const char* name;
        bool dragIsLink;
        DropHit hit;
        bool draggedOrBelow;
        bool inside;
        // Read as {targetIsHit, canDrop}, the order the two checks below use.
        DropCheck expected;
    } cases[] = {
        {"link onto itself", true, DropHit::Link, true, true, {false, false}},
        {"group onto itself or below", false, DropHit::Group, true, true, {false, false}},
        {"group onto a link below it", false, DropHit::Link, true, true, {false, false}},
        {"link onto another link", true, DropHit::Link, false, true, {false, false}},
        {"group onto a link", false, DropHit::Link, false, true, {false, false}},
        {"link onto a group", true, DropHit::Group, false, true, {true, true}},
        {"link onto the top item", true, DropHit::TopItem, false, true, {true, false}},
        {"link onto empty space", true, DropHit::None, false, true, {false, false}},
        {"group onto a group", false, DropHit::Group, false, true, {true, true}},
        {"group onto the top item", false, DropHit::TopItem, false, true, {true, true}},
        {"group onto empty space", false, DropHit::None, false, true, {false, true}},
        {"link outside the tree", true, DropHit::None, false, false, {false, true}},
        {"group outside the tree", false, DropHit::None, false, false, {false, true}},
    };
    for (const Case& c : cases) {
        DropCheck got = EvaluateDrop(c.dragIsLink, c.hit, c.draggedOrBelow, c.inside);
        EXPECT_EQ(got.targetIsHit, c.expected.targetIsHit) << c.name;
        EXPECT_EQ(got.canDrop, c.expected.canDrop) << c.name;
    }
}

TEST(DropRules, ExpandTimerOnATargetChange) {
    // To no target: a running timer restarts; from or to another item: it starts only when stopped.
    EXPECT_TRUE(ExpandTimerOnTargetChange(true, true).kill);
    // Traced: both flags true kills and starts the timer, first false with second true does
    // neither, and with the second false it starts without a kill whatever the first.
    EXPECT_TRUE(ExpandTimerOnTargetChange(true, true).start);
    EXPECT_FALSE(ExpandTimerOnTargetChange(false, true).kill);
    EXPECT_FALSE(ExpandTimerOnTargetChange(false, true).start);
    EXPECT_TRUE(ExpandTimerOnTargetChange(false, false).start);
    EXPECT_FALSE(ExpandTimerOnTargetChange(true, false).kill);
    EXPECT_TRUE(ExpandTimerOnTargetChange(true, false).start);
}

// Every how many ticks the tree scrolls with the cursor at y (the tree spans 100 to 400).
int Period(int y, int* direction) {
    // first holds the first tick that scrolled, and the period is the gap to the next one, so y
    // 105 scrolling at two ticks six apart gives 6; fewer than two steps in 60 ticks gives 0.
    int first = 0;
    for (unsigned tick = 1; tick <= 60; ++tick) {
        int d = AutoscrollDirection(y, 100, 400, tick);
        if (d == 0) continue;
        *direction = d;
        if (first) return static_cast<int>(tick) - first;
        // Ticks start at 1, so first is 0 only while no step has been seen.
        first = static_cast<int>(tick);
    }
    *direction = 0;
    return 0;
}

// Above the top edge the period shrinks by one for every 20 pixels, from 5 at 90 down to 1 at 10.
// The band inside each edge is under 10 pixels deep, since 105 and 395 scroll while 110 and 390 do
// not, and 50 pixels past either edge gives 3.
TEST(Autoscroll, StepsQuickenWithDistance) {
    struct Case {
        int y;
        int period;
        int direction;
    } cases[] = {
        {105, 6, -1}, // 5 inside the top edge: every 450 ms
        {5, 1, -1},   // 95 above the top edge: every 75 ms
        {90, 5, -1},  // 20 past the band's line
        {70, 4, -1},  {50, 3, -1}, {30, 2, -1}, {10, 1, -1}, {110, 0, 0},
        {250, 0, 0},  {390, 0, 0}, {395, 6, 1}, {450, 3, 1}, {600, 1, 1},
    };
    for (const Case& c : cases) {
        int direction = 0;
        EXPECT_EQ(Period(c.y, &direction), c.period) << c.y;
        EXPECT_EQ(direction, c.direction) << c.y;
    }
}

TEST(MoveNames, SuffixUntilFree) {
    std::set<std::string> taken{"N", "N1", "Other"};
    auto isTaken = [&](const std::string& s) { return taken.count(s) > 0; };
    // N and N1 are taken, so the suffix counts on to N2; a free name comes back unchanged, and no
    // name is shortened to fit.
    EXPECT_EQ(UniqueSiblingName("N", isTaken), "N2");
    EXPECT_EQ(UniqueSiblingName("Free", isTaken), "Free");
    EXPECT_EQ(UniqueSiblingName("Other", isTaken), "Other1");
    EXPECT_EQ(UniqueSiblingName("TwelveChars!", [](const std::string& s) { return s == "TwelveChars!"; }),
              "TwelveChars!1")
        << "a move may make a name longer than the field allows";
}

TEST(ManagerFields, StateBySelection) {
    CWebLinkNode group("G", "");
    CWebLinkNode link("L", "http://l");
    struct Case {
        const char* name;
        const CWebLinkNode* node;
        // Six flags in the order name, description, url, remove, addGroup, addLink: a group
        // disables description and url, a link disables addGroup, and no selection enables only
        // addGroup.
        LinkFieldState state;
    } cases[] = {
        {"none or top item", nullptr, {false, false, false, false, true, false}},
        {"group", &group, {true, false, false, true, true, true}},
        {"link", &link, {true, true, true, true, false, true}},
    };
    for (const Case& c : cases) {
        LinkFieldState s = FieldStateFor(c.node);
        // Compared as vectors so that one failure shows all six flags.
        EXPECT_EQ(std::vector<bool>({s.name, s.description, s.url, s.remove, s.addGroup, s.addLink}),
                  std::vector<bool>({c.state.name, c.state.description, c.state.url, c.state.remove,
                                     c.state.addGroup, c.state.addLink}))
            << c.name;
    }
}

TEST(ManagerFields, CommitWritesOnlyEnabledChangedFields) {
    CWebLinkNode link("L", "http://l", "d");
    bool renamed = true;
    LinkFieldState linkState = FieldStateFor(&link);
    // The result tells whether the node changed; an unchanged name clears renamed, and an empty or
    // blank-only name leaves the old one.
    EXPECT_FALSE(CommitLinkFields(&link, linkState, "L", "d", "http://l", &renamed));
    EXPECT_FALSE(renamed);
    EXPECT_FALSE(CommitLinkFields(&link, linkState, "", "d", "http://l", &renamed))
        << "empty name keeps the old";
    EXPECT_EQ(link.m_name, "L");
    EXPECT_TRUE(CommitLinkFields(&link, linkState, "M", "d", "http://l", &renamed));
    EXPECT_TRUE(renamed);
    EXPECT_EQ(link.m_name, "M");
    EXPECT_FALSE(CommitLinkFields(&link, linkState, "   ", "d", "http://l", &renamed))
        << "blanks only: no name";
    EXPECT_EQ(link.m_name, "M");
    // Leading and trailing blanks and tabs are trimmed before the name is written.
    EXPECT_TRUE(CommitLinkFields(&link, linkState, "  Top group\t", "d", "http://l", &renamed));
    EXPECT_EQ(link.m_name, "Top group");
    EXPECT_TRUE(CommitLinkFields(&link, linkState, "M", "d", "", &renamed));
    EXPECT_TRUE(link.IsGroup()) << "an emptied URL makes a group";

    CWebLinkNode group("G", "");
    // A group's disabled description and URL fields are not written, and a null node changes
    // nothing.
    EXPECT_FALSE(CommitLinkFields(&group, FieldStateFor(&group), "G", "ignored", "ignored", &renamed));
    EXPECT_EQ(group.m_description, "");
    EXPECT_EQ(group.m_url, "");
    EXPECT_FALSE(CommitLinkFields(nullptr, linkState, "x", "y", "z", &renamed));
}

TEST(ManagerFields, RefusedCharacters) {
    // Names lose | and backslash, URLs lose | but keep backslash, and descriptions keep |.
    EXPECT_EQ(WithoutChars("a|b\\c", kRefusedInName), "abc");
    EXPECT_EQ(WithoutChars("http://a|b\\c", kRefusedInUrl), "http://ab\\c");
    EXPECT_EQ(WithoutChars("x|y", kRefusedInDescription), "x|y");
}

TEST(ManagerFields, DeleteQuestion) {
    EXPECT_EQ(DeleteQuestionTitle(true), "Delete Group?");
    EXPECT_EQ(DeleteQuestionTitle(false), "Delete Link?");
    EXPECT_EQ(DeleteQuestionText(true),
              "This will permanently delete the\nselected group and all of its children.\n\n"
              "Are you certain you wish to\ncontinue?");
    EXPECT_EQ(DeleteQuestionText(false),
              "This will permanently delete the\nselected link.\n\nAre you certain you wish to\ncontinue?");
}

} // namespace
