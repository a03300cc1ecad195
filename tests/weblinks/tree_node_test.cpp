/*
 * Tests for CWebLinkNode trees and the code around them. Profile entries of the form folder
 * path|name|url|description, listed under a count key, are loaded into groups and links and saved
 * back, including round trips, limits and saves killed part-way. The tests also cover copying and
 * moving nodes, and filling a tree control and menus through recording fakes. The LinkProfile
 * fixture points the application profile at a temporary file for each test. Describe turns a tree
 * into text, so each result is checked with a single string comparison.
 */
#include "tree_node.h"

#include "profile.h"
#include "settings_store.h"
#include "temp_profile.h"

#include "diagnostics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A tree as text: a group as name{children}, a link as name(url,description).
std::string Describe(const CWebLinkNode& node) {
    // Works recursively over the children only, so the node's own name is never printed. Siblings
    // are separated by one space, e.g. a group A holding two links gives "A{N1(U1,D1) N2(U2,D2)}".
    std::string text;
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const CWebLinkNode* child = node.Child(i);
        if (i) text += ' ';
        if (child->IsGroup())
            text += child->m_name + "{" + Describe(*child) + "}";
        else
            text += child->m_name + "(" + child->m_url + "," + child->m_description + ")";
    }
    return text;
}

class LinkProfile : public ::testing::Test {
  protected:
    // Every profile read and write in a test goes to this fixture's temporary file; TearDown sets
    // the profile name back to empty afterwards.
    void SetUp() override { SetAppProfileName(m_profile.Path()); }
    void TearDown() override { SetAppProfileName(""); }
    void WriteText(const std::string& text) { m_profile.Write(text); }
    std::string ReadText() { return m_profile.Read(); }
    // Loads the user links from "[WebLinks]" followed by the given lines.
    std::string LoadUser(const std::string& lines) {
        WriteText("[WebLinks]\n" + lines);
        CWebLinkNode root;
        root.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", "DisableWebLinksConfig");
        return Describe(root);
    }
    TempProfile m_profile;
};

struct LoadCase {
    const char* name;
    const char* lines;
    const char* tree;
};

// Each row is a name, the lines after the section header, and the expected tree. Only indexes
// below the count are read, and entries without a top folder or without any bar add nothing. An
// empty URL makes a group, and everything after the third bar is the description; e.g. "A|N|U|x|y"
// gives A{N(U,x|y)}. Groups appear in order of their first entry: entries 0 and 2 both go to B, so
// B precedes A.
const LoadCase kLoadCases[] = {
    {"no count key", "UserLink0=A|N|U|D\n", ""},
    {"count 0", "NumUserLinks=0\nUserLink0=A|N|U|D\n", ""},
    {"links of one group merge in entry order",
     "NumUserLinks=2\nUserLink0=A|N1|U1|D1\nUserLink1=A|N2|U2|D2\n", "A{N1(U1,D1) N2(U2,D2)}"},
    {"groups in order of their first entry",
     "NumUserLinks=3\nUserLink0=B|N1|U1|\nUserLink1=A|N2|U2|\nUserLink2=B|N3|U3|\n",
     "B{N1(U1,) N3(U3,)} A{N2(U2,)}"},
    {"nested path", "NumUserLinks=1\nUserLink0=A\\B|N|U|D\n", "A{B{N(U,D)}}"},
    {"trailing backslash", "NumUserLinks=1\nUserLink0=A\\|N|U|D\n", "A{N(U,D)}"},
    {"no folder at the top", "NumUserLinks=1\nUserLink0=|N|U|D\n", ""},
    {"no separator at all", "NumUserLinks=1\nUserLink0=just text\n", ""},
    {"no description", "NumUserLinks=1\nUserLink0=A|N|U\n", "A{N(U,)}"},
    {"empty name", "NumUserLinks=1\nUserLink0=A||U|D\n", "A{(U,D)}"},
    {"description holds bars", "NumUserLinks=1\nUserLink0=A|N|U|x|y\n", "A{N(U,x|y)}"},
    {"name without URL adds the group only", "NumUserLinks=1\nUserLink0=A|N\n", "A{}"},
    {"empty URL makes a group", "NumUserLinks=1\nUserLink0=A|N||D\n", "A{N{}}"},
    {"empty entry keeps its number", "NumUserLinks=2\nUserLink0=\nUserLink1=A|N|U|D\n", "A{N(U,D)}"},
    {"entries above the count are stale", "NumUserLinks=1\nUserLink0=A|N|U|\nUserLink1=B|M|V|\n", "A{N(U,)}"},
    {"case matters in folder names", "NumUserLinks=2\nUserLink0=a|N|U|\nUserLink1=A|M|V|\n",
     "a{N(U,)} A{M(V,)}"},
    {"negative count", "NumUserLinks=-5\nUserLink0=A|N|U|\n", ""},
};

TEST_F(LinkProfile, EntriesBecomeGroupsAndLinks) {
    for (const LoadCase& c : kLoadCases)
        EXPECT_EQ(LoadUser(c.lines), c.tree) << c.name;
}

// The flag is read even though there is no count key. The global load passes a null flag key, and
// its preset 9 comes back as 0, so a null key resets the flag instead of leaving it.
TEST_F(LinkProfile, FlagIsReadEvenWithoutLinks) {
    WriteText("[WebLinks]\nDisableWebLinksConfig=1\n");
    CWebLinkNode user, global;
    user.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", "DisableWebLinksConfig");
    global.m_disableConfig = 9;
    global.LoadFromProfile("WebLinks", "NumGlobalLinks", "GlobalLink", nullptr);
    EXPECT_EQ(user.m_disableConfig, 1);
    EXPECT_EQ(global.m_disableConfig, 0);
    EXPECT_EQ(user.GetChildCount(), 0);
}

// The count is clamped: UserLink9999 is still read but UserLink10000 is not, so indexes 0 to 9999
// are the most that load.
TEST_F(LinkProfile, HugeCountIsCapped) {
    WriteText("[WebLinks]\nNumUserLinks=2147483647\nUserLink0=A|N|U|\nUserLink9999=A|Last|U|\n"
              "UserLink10000=A|Beyond|U|\n");
    CWebLinkNode root;
    root.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    EXPECT_EQ(Describe(root), "A{N(U,) Last(U,)}");
}

// An empty section, a null count key or an empty prefix makes the load a no-op. A save with an
// empty count key returns 0 and leaves the file byte for byte as written.
TEST_F(LinkProfile, MissingNamesDoNothing) {
    WriteText("[WebLinks]\nNumUserLinks=1\nUserLink0=A|N|U|\n");
    CWebLinkNode root;
    root.LoadFromProfile("", "NumUserLinks", "UserLink", nullptr);
    root.LoadFromProfile("WebLinks", nullptr, "UserLink", nullptr);
    root.LoadFromProfile("WebLinks", "NumUserLinks", "", nullptr);
    EXPECT_EQ(root.GetChildCount(), 0);
    EXPECT_EQ(root.SaveToProfile("WebLinks", "", "UserLink", nullptr), 0);
    EXPECT_EQ(ReadText(), "[WebLinks]\nNumUserLinks=1\nUserLink0=A|N|U|\n");
}

// Loading everything through LoadWebLinkSettings and saving it back leaves the file identical,
// including key order, unrelated keys and a description that contains a bar.
TEST_F(LinkProfile, RoundTripThroughTheStoreChangesNothing) {
    const std::string text = "[WebLinks]\nVisible=1\nDisableWebLinksView=0\n"
                             "NumGlobalLinks=2\nGlobalLink0=Corp|Intranet|http://intra/|Home\n"
                             "GlobalLink1=Corp\\Docs|Manual|http://intra/doc|a|b\n"
                             "NumUserLinks=1\nUserLink0=Mine|Mail|https://mail/|\nDisableWebLinksConfig=0\n";
    WriteText(text);
    CWebLinkNode global, user;
    int visible = 0, disabled = 0;
    LoadWebLinkSettings(&global, &user, &visible, &disabled);
    EXPECT_EQ(Describe(global), "Corp{Intranet(http://intra/,Home) Docs{Manual(http://intra/doc,a|b)}}");
    SaveWebLinkSettings(&global, &user, visible);
    EXPECT_EQ(ReadText(), text);
}

// Only links are written, each with its ancestor groups joined by a backslash. The unnamed group
// adds nothing to the path, so N3 is written under plain A. The empty group "Empty" produces no
// entry, which is why the count is 3.
TEST_F(LinkProfile, SaveWritesPathsFromTheTop) {
    WriteText("");
    CWebLinkNode root;
    auto* a = new CWebLinkNode("A", "");
    auto* b = new CWebLinkNode("B", "");
    auto* unnamed = new CWebLinkNode("", "");
    root.AddChild(a);
    a->AddChild(new CWebLinkNode("N1", "http://one", "first"));
    a->AddChild(b);
    b->AddChild(new CWebLinkNode("N2", "http://two", ""));
    a->AddChild(unnamed);
    unnamed->AddChild(new CWebLinkNode("N3", "http://three", "x"));
    root.AddChild(new CWebLinkNode("Empty", ""));
    root.m_disableConfig = 1;
    root.SaveToProfile("WebLinks", "NumUserLinks", "UserLink", "DisableWebLinksConfig");
    EXPECT_EQ(ReadText(), "[WebLinks]\nNumUserLinks=3\nUserLink0=A|N1|http://one|first\n"
                          "UserLink1=A\\B|N2|http://two|\nUserLink2=A|N3|http://three|x\n"
                          "DisableWebLinksConfig=1\n");
}

// After a save and reload, the two sibling groups named G merge into one with both links, and the
// empty group disappears because it wrote no entry.
TEST_F(LinkProfile, EmptyGroupsAndDuplicateSiblingsSettleAfterASave) {
    WriteText("");
    CWebLinkNode root;
    auto* first = new CWebLinkNode("G", "");
    auto* second = new CWebLinkNode("G", "");
    root.AddChild(first);
    root.AddChild(second);
    root.AddChild(new CWebLinkNode("Empty", ""));
    first->AddChild(new CWebLinkNode("L1", "u1"));
    second->AddChild(new CWebLinkNode("L2", "u2"));
    root.SaveToProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    CWebLinkNode back;
    back.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    EXPECT_EQ(Describe(back), "G{L1(u1,) L2(u2,)}");
}

// The file holds three entries, a stale UserLink7, a non-numbered UserLinkNotes and another
// section that reuses the key name UserLink1.
TEST_F(LinkProfile, AShorterSaveTakesTheStaleEntriesAlong) {
    WriteText("[WebLinks]\nVisible=1\nNumUserLinks=3\nUserLink0=A|1|u|\nUserLink1=A|2|u|\nUserLink2=A|3|u|\n"
              "UserLink7=A|stale|u|\nUserLinkNotes=kept\nNumGlobalLinks=0\n\n[Other]\nUserLink1=x\n");
    CWebLinkNode root;
    root.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    CWebLinkNode* group = root.Child(0);
    // DetachChild only unlinks the node, so the test deletes it itself; two of the three links are
    // removed.
    while (group->GetChildCount() > 1) {
        CTreeNode* last = group->GetChild(group->GetChildCount() - 1);
        group->DetachChild(last);
        delete last;
    }
    root.SaveToProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    // Other keys and sections stay as they were, the blank line between them too.
    EXPECT_EQ(ReadText(), "[WebLinks]\nVisible=1\nNumUserLinks=1\nUserLink0=A|1|u|\nUserLinkNotes=kept\n"
                          "NumGlobalLinks=0\n\n[Other]\nUserLink1=x\n");
    CWebLinkNode back;
    back.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    EXPECT_EQ(Describe(back), "A{1(u,)}");
}

// Each round loads random entries, saves them to an empty file, then loads and saves that result
// again. Both saved texts must be equal, so whatever the first save writes is stable from then on.
TEST_F(LinkProfile, AnyEntriesSettleAfterOneSave) {
    // Entries of separators, blanks and letters under a named top-level group, as a hand-edited file may
    // hold them: loading never fails, and what one save writes comes back and is written again unchanged
    // (nameless groups below the top fold into their parents on the first save).
    std::mt19937 random(17);
    // The bar is listed twice so that separators come up twice as often as each other character.
    const char alphabet[] = "||\\ab ";
    for (int round = 0; round < 40; ++round) {
        std::string lines = "[WebLinks]\nNumUserLinks=6\n";
        for (int i = 0; i < 6; ++i) {
            // Starting every entry with "g" gives it a named top-level group, so it is not dropped
            // for lacking one.
            std::string entry = "g";
            // Adds 0 to 13 random characters after the "g".
            for (int n = static_cast<int>(random() % 14); n > 0; --n)
                entry += alphabet[random() % (sizeof alphabet - 1)];
            lines += "UserLink" + std::to_string(i) + "=" + entry + "\n";
        }
        WriteText(lines);
        CWebLinkNode first;
        first.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
        WriteText("");
        first.SaveToProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
        std::string once = ReadText();
        CWebLinkNode second;
        second.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
        WriteText("");
        second.SaveToProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
        ASSERT_EQ(ReadText(), once) << lines;
    }
}

// The loader reads the section once; what it finds must be what a look-up of each key finds.
TEST_F(LinkProfile, ReadingTheSectionOnceFindsWhatKeyLookupsFind) {
    struct Case {
        const char* name;
        std::string lines;
        const char* tree;
    } cases[] = {
        {"keys in any letter case", "NumUserLinks=3\nuserlink0=A|a|u|\nUSERLINK1=B|b|u|\nUserLink2=A|c|u|\n",
         "A{a(u,) c(u,)} B{b(u,)}"},
        {"the first of two lines counts", "NumUserLinks=1\nUserLink0=A|first|u|\nUserLink0=A|second|u|\n",
         "A{first(u,)}"},
        {"a first line without value hides a later one", "NumUserLinks=1\nUserLink0\nUserLink0=A|x|u|\n", ""},
        {"enclosing quotes go", "NumUserLinks=2\nUserLink0=\"A|q|u|d\"\nUserLink1='B|r|u|'\n",
         "A{q(u,d)} B{r(u,)}"},
        {"blanks around names and values", "NumUserLinks=2\nUserLink01=A|z|u|\n  UserLink1 = B|s|u| \n",
         "B{s(u,)}"},
        {"entries in number order", "NumUserLinks=2\nUserLink1=B|b|u|\nUserLink0=A|a|u|\n",
         "A{a(u,)} B{b(u,)}"},
        {"a later section of that name is not read", "NumUserLinks=1\n[webLinks]\nUserLink0=A|dup|u|\n", ""},
        {"a terminator ends the value", std::string("NumUserLinks=1\nUserLink0=A|n|u\0x|\n", 33), "A{n(u,)}"},
        {"a long value is cut as a look-up cuts it",
         "NumUserLinks=1\nUserLink0=A|n|" + std::string(5000, 'x') + "|d\n", nullptr},
    };
    for (const Case& c : cases) {
        WriteText("[WebLinks]\n" + c.lines + "[After]\nUserLink0=Z|z|z|\n");
        CWebLinkNode byKey;
        int count = std::clamp(static_cast<int>(GetAppProfileInt("WebLinks", "NumUserLinks", 0)), 0,
                               MAX_WEB_LINK_ENTRIES);
        for (int i = 0; i < count; ++i) {
            std::string value = GetAppProfileString("WebLinks", ("UserLink" + std::to_string(i)).c_str(), "");
            if (!value.empty()) byKey.ParseEntry(value);
        }
        CWebLinkNode loaded;
        loaded.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
        EXPECT_EQ(Describe(loaded), Describe(byKey)) << c.name;
        if (c.tree) {
            EXPECT_EQ(Describe(loaded), c.tree) << c.name;
        }
    }
    // The long case is the last one written, so a file over 5000 bytes shows the value reached the
    // file uncut and any cutting happened on reading.
    ASSERT_EQ(m_profile.Read().size() > 5000, true);
}

std::vector<std::string> g_diagnostics;
// Collects every diagnostic text so the tests can count the reports and search them.
bool record_diagnostic(const char* text) {
    g_diagnostics.push_back(text);
    return true;
}

// 10003 links are saved. Only MAX_WEB_LINK_ENTRIES are written, the last being L9999, and exactly
// one diagnostic names the 10003 links. A later load with a count of 20000 reads what is there and
// reports that count.
TEST_F(LinkProfile, SaveAndLoadKeepTheSameLimit) {
    WriteText("");
    CWebLinkNode root;
    auto* group = new CWebLinkNode("G", "");
    root.AddChild(group);
    for (int i = 0; i < MAX_WEB_LINK_ENTRIES + 3; ++i)
        group->AddChild(new CWebLinkNode("L" + std::to_string(i), "http://h/" + std::to_string(i)));
    g_diagnostics.clear();
    SetDiagnosticHook(record_diagnostic);
    root.SaveToProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    CWebLinkNode back;
    back.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    SetDiagnosticHook(nullptr);
    // Whatever was saved comes back: no more is written than a load reads, and the rest is reported.
    EXPECT_EQ(GetAppProfileInt("WebLinks", "NumUserLinks", 0), static_cast<UINT>(MAX_WEB_LINK_ENTRIES));
    ASSERT_EQ(back.GetChildCount(), 1);
    EXPECT_EQ(back.Child(0)->GetChildCount(), MAX_WEB_LINK_ENTRIES);
    EXPECT_EQ(back.Child(0)->Child(MAX_WEB_LINK_ENTRIES - 1)->m_name, "L9999");
    ASSERT_EQ(g_diagnostics.size(), 1u);
    EXPECT_NE(g_diagnostics[0].find("10003 links"), std::string::npos) << g_diagnostics[0];

    // A longer list from elsewhere (a download) is read as far as the limit, and that is said.
    WriteText("[WebLinks]\nNumUserLinks=20000\nUserLink0=A|N|U|\n");
    SetDiagnosticHook(record_diagnostic);
    CWebLinkNode outside;
    outside.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    SetDiagnosticHook(nullptr);
    EXPECT_EQ(Describe(outside), "A{N(U,)}");
    ASSERT_EQ(g_diagnostics.size(), 2u);
    EXPECT_NE(g_diagnostics[1].find("20000"), std::string::npos) << g_diagnostics[1];
}

// Links named after a round, so a load tells which save it came from.
void fill_round(CWebLinkNode* root, const std::string& round, int links) {
    root->DeleteChildren();
    auto* group = new CWebLinkNode("G", "");
    root->AddChild(group);
    for (int i = 0; i < links; ++i)
        group->AddChild(new CWebLinkNode(round + std::to_string(i), "http://h/" + std::to_string(i)));
}

// A forked child runs the save and is sent SIGKILL after each delay. The parent then has to load
// exactly the old tree or exactly the new one, and [Settings] Debug=2 has to survive. The new list
// puts a link ahead of the others, so every numbered entry differs between the two.
TEST_F(LinkProfile, AKilledSaveLeavesTheOldSectionOrTheNewOne) {
    WriteText("[Settings]\nDebug=2\n");
    CWebLinkNode global, user;
    fill_round(&user, "old", 2000);
    SaveWebLinkSettings(&global, &user, 1);
    const std::string oldTree = Describe(user);
    // The new list has one link more, ahead of the others: every entry changes.
    fill_round(&user, "new", 2001);
    const std::string newTree = Describe(user);
    bool sawOld = false, sawNew = false;
    // Kills from at once to well after a save's end.
    const int delaysMs[] = {0, 1, 2, 3, 5, 8, 12, 18, 25, 35, 50, 70, 100, 140, 200, 300, 500};
    for (int round = 0; round < static_cast<int>(std::size(delaysMs)); ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SaveWebLinkSettings(&global, &user, 1);
            // _exit ends the child without running the atexit handlers and test teardown it copied
            // from the parent.
            _exit(0);
        }
        usleep(static_cast<useconds_t>(delaysMs[round] * 1000));
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child ensures the load happens only after the killed process is gone.
        waitpid(child, &status, 0);
        CWebLinkNode loadedGlobal, loadedUser;
        int visible = 0, disabled = 0;
        LoadWebLinkSettings(&loadedGlobal, &loadedUser, &visible, &disabled);
        std::string loaded = Describe(loadedUser);
        ASSERT_TRUE(loaded == oldTree || loaded == newTree)
            << "round " << round << ": " << loaded.substr(0, 200);
        EXPECT_EQ(GetAppProfileInt("Settings", "Debug", 0), 2u);
        (loaded == oldTree ? sawOld : sawNew) = true;
        // The old list is saved again so the next round once more has to replace every entry.
        if (loaded == newTree) {
            // Back to the old list for the next round.
            CWebLinkNode oldUser;
            fill_round(&oldUser, "old", 2000);
            SaveWebLinkSettings(&global, &oldUser, 1);
        }
    }
    // Whatever a kill left beside the profile goes with the next write.
    SaveWebLinkSettings(&global, &user, 0);
    // The folder of the profile file must afterwards hold nothing but profile.ini, so the final
    // write has to remove anything a kill left there.
    std::string folder = m_profile.Path().substr(0, m_profile.Path().rfind('/'));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"profile.ini"}));
    CWebLinkNode finalGlobal, finalUser;
    LoadWebLinkSettings(&finalGlobal, &finalUser, nullptr, nullptr);
    EXPECT_EQ(Describe(finalUser), newTree);
}

// Clone gives the copy and its descendants new ids and makes the copied children point to the
// copy. Assignment takes the source's id and a copy of its children, with new node objects whose
// parent is the target, but keeps the target's own m_disableConfig. Self-assignment leaves the id
// and children unchanged.
TEST(TreeNode, CopiesTakeNewIdsAssignmentsTheSource) {
    CWebLinkNode root;
    auto* group = new CWebLinkNode("G", "");
    root.AddChild(group);
    group->AddChild(new CWebLinkNode("L", "u", "d"));
    std::unique_ptr<CTreeNode> copy(group->Clone());
    auto* webCopy = static_cast<CWebLinkNode*>(copy.get());
    EXPECT_NE(webCopy->m_id, group->m_id);
    EXPECT_NE(webCopy->Child(0)->m_id, group->Child(0)->m_id);
    EXPECT_EQ(webCopy->Child(0)->m_parent, webCopy);
    EXPECT_EQ(Describe(*webCopy), "L(u,d)");

    CWebLinkNode assigned;
    assigned.m_disableConfig = 1;
    root.m_disableConfig = 5;
    assigned = root;
    EXPECT_EQ(assigned.m_id, root.m_id);
    EXPECT_EQ(assigned.m_disableConfig, 1) << "the flag is not copied";
    EXPECT_EQ(Describe(assigned), "G{L(u,d)}");
    EXPECT_NE(assigned.Child(0), root.Child(0));
    EXPECT_EQ(assigned.Child(0)->m_parent, &assigned);

    const int id = root.m_id;
    root = root;
    EXPECT_EQ(root.m_id, id);
    EXPECT_EQ(Describe(root), "G{L(u,d)}");
}

// AdoptChild on a node's own parent moves it to the end; from another parent it moves it and
// updates m_parent. RemoveChild matches by identity and leaves deletion to the caller.
// AppendClonesOf(*a) adds nothing, so A ends with only M and X.
TEST(TreeNode, MovingAndRemovingChildren) {
    CWebLinkNode root;
    auto* a = new CWebLinkNode("A", "");
    auto* b = new CWebLinkNode("B", "");
    auto* link = new CWebLinkNode("L", "u");
    root.AddChild(a);
    root.AddChild(b);
    a->AddChild(link);
    a->AddChild(new CWebLinkNode("M", "v"));

    a->AdoptChild(link); // within its own parent: to the end
    EXPECT_EQ(Describe(root), "A{M(v,) L(u,)} B{}");
    b->AdoptChild(link);
    EXPECT_EQ(Describe(root), "A{M(v,)} B{L(u,)}");
    EXPECT_EQ(link->m_parent, b);

    CWebLinkNode stranger("L", "u");
    EXPECT_FALSE(b->RemoveChild(&stranger)) << "another node with the same texts is not the child";
    EXPECT_TRUE(b->RemoveChild(link));
    EXPECT_EQ(b->GetChildCount(), 0);
    delete link;

    CWebLinkNode other;
    other.AddChild(new CWebLinkNode("X", "x"));
    a->AppendClonesOf(other);
    a->AppendClonesOf(*a);
    EXPECT_EQ(Describe(root), "A{M(v,) X(x,)} B{}");
}

// Records what filling a tree asks of the control.
class FakeTree : public CLinkTreeControl {
  public:
    void DeleteAllItems() override { log += "clear;"; }
    Item InsertItem(const std::string& text, int image, int selectedImage, CWebLinkNode* node,
                    bool hasChildren, Item parent) override {
        items.push_back(text);
        int parentIndex = parent ? static_cast<int>(reinterpret_cast<intptr_t>(parent)) - 1 : -1;
        log += text + "@" + std::to_string(parentIndex) + " i" + std::to_string(image) +
               std::to_string(selectedImage) + (node ? " node" : " none") + (hasChildren ? " +" : "") + ";";
        return reinterpret_cast<Item>(static_cast<intptr_t>(items.size()));
    }
    std::vector<std::string> items;
    std::string log;
};

// With the top item, "Web Links" is inserted first with no node, and the top-level nodes go under
// it at index 0. Without it, they are inserted at -1. Groups use images 0/0 and links 1/1. Only G,
// which has a child, is marked "+"; the empty group E is not.
TEST(TreeNode, FillTreeControlWithAndWithoutTheTopItem) {
    CWebLinkNode root;
    auto* group = new CWebLinkNode("G", "");
    root.AddChild(group);
    group->AddChild(new CWebLinkNode("L", "u"));
    root.AddChild(new CWebLinkNode("E", ""));
    FakeTree withRoot;
    root.FillTreeControl(&withRoot, TRUE);
    EXPECT_EQ(withRoot.log, "clear;Web Links@-1 i00 none;G@0 i00 node +;L@1 i11 node;E@0 i00 node;");
    FakeTree flat;
    root.FillTreeControl(&flat, FALSE);
    EXPECT_EQ(flat.log, "clear;G@-1 i00 node +;L@0 i11 node;E@-1 i00 node;");
}

// A menu as text: items as id:text, popups as text[...]. A popup is filled when it is opened, as the window
// system shows it.
class FakeMenu : public CLinkMenu {
  public:
    int GetMenuItemCount() const override { return static_cast<int>(entries.size()); }
    void DeleteMenu(int position) override { entries.erase(entries.begin() + position); }
    void AppendItem(UINT commandId, const std::string& text) override {
        entries.push_back({std::to_string(commandId) + ":" + text, nullptr, nullptr});
    }
    void AppendPopup(const std::string& text, const CWebLinkNode* group) override {
        entries.push_back({text, nullptr, group});
    }
    // Returns null for a plain command item, because it has neither a group nor a popup.
    FakeMenu* Open(size_t position) {
        Entry& e = entries.at(position);
        if (e.group && !e.popup) {
            e.popup = std::make_shared<FakeMenu>();
            e.group->BuildMenu(e.popup.get());
        }
        return e.popup.get();
    }
    // The text with every popup opened.
    std::string Text() {
        std::string text;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!text.empty()) text += ' ';
            text += entries[i].text;
            if (FakeMenu* popup = Open(i)) text += "[" + popup->Text() + "]";
        }
        return text;
    }
    struct Entry {
        std::string text;
        std::shared_ptr<FakeMenu> popup;
        const CWebLinkNode* group;
    };
    std::vector<Entry> entries;
};

// RenumberSubtree numbers the links depth first, and the first link's command is 41001.
// RebuildMenu keeps the leading fixed items and replaces the old link item and popup. A second
// rebuild gives the same text, and a menu with one fixed item keeps that one item.
TEST(WebLinksMenu, LinksBecomeCommandsGroupsPopups) {
    CWebLinkNode root;
    auto* group = new CWebLinkNode("G", "");
    root.AddChild(group);
    group->AddChild(new CWebLinkNode("L1", "u1"));
    root.AddChild(new CWebLinkNode("Empty", ""));
    auto* inner = new CWebLinkNode("I", "");
    group->AddChild(inner);
    inner->AddChild(new CWebLinkNode("L2", "u2"));
    root.RenumberSubtree();
    // Links numbered depth first from 0: L1 0, L2 1; groups take no command.
    FakeMenu menu;
    menu.AppendItem(32959, "Manager");
    menu.AppendItem(32958, "Toggle");
    menu.AppendItem(41001, "old link");
    menu.AppendPopup("old group", inner);
    root.RebuildMenu(&menu);
    EXPECT_EQ(menu.Text(), "32959:Manager 32958:Toggle G[41001:L1 I[41002:L2]] Empty[]");
    root.RebuildMenu(&menu);
    EXPECT_EQ(menu.Text(), "32959:Manager 32958:Toggle G[41001:L1 I[41002:L2]] Empty[]");

    FakeMenu one;
    one.AppendItem(1, "only");
    root.RebuildMenu(&one);
    EXPECT_EQ(one.Text(), "1:only G[41001:L1 I[41002:L2]] Empty[]");
}

// A chain of 4000 nested groups. BuildMenu fills only the top level, and each Open builds the next
// one, so no single step walks the whole depth.
TEST(WebLinksMenu, OpeningTheMenuBuildsOneLevelOfADeepTree) {
    // Groups nested as deep as a profile entry can make them.
    CWebLinkNode root;
    CWebLinkNode* walk = &root;
    for (int depth = 0; depth < 4000; ++depth) {
        auto* group = new CWebLinkNode("g", "");
        walk->AddChild(group);
        walk = group;
    }
    walk->AddChild(new CWebLinkNode("Bottom", "http://bottom/"));
    root.AddChild(new CWebLinkNode("Second", ""));
    root.RenumberSubtree();
    FakeMenu menu;
    root.BuildMenu(&menu);
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_FALSE(menu.entries[0].popup) << "a popup is not filled before it opens";
    FakeMenu* level = &menu;
    for (int depth = 0; depth < 4000; ++depth) {
        level = level->Open(0);
        ASSERT_TRUE(level);
        ASSERT_EQ(level->entries.size(), 1u) << depth;
        // Every level below the last still has an unfilled popup until the loop opens it.
        if (depth < 3999) {
            EXPECT_FALSE(level->entries[0].popup) << depth;
        }
    }
    EXPECT_EQ(level->entries[0].text, "41001:Bottom");
    // FindByCommand reaches the link at the bottom of the 4000 levels.
    EXPECT_EQ(root.FindByCommand(41001)->m_name, "Bottom");
}

std::vector<std::string> g_opened;
// Replaces the link opener so that opened URLs are recorded instead.
void record_open(const std::string& url, const std::string&) {
    g_opened.push_back(url);
}

TEST(WebLinksMenu, CommandFindsItsLinkDirectChildrenFirst) {
    CWebLinkNode root;
    auto* group = new CWebLinkNode("G", "");
    root.AddChild(group);
    auto* deep = new CWebLinkNode("Deep", "http://deep");
    group->AddChild(deep);
    auto* top = new CWebLinkNode("Top", "http://top");
    root.AddChild(top);
    // Two nodes with one id: the search takes the direct child before descending.
    deep->m_id = 7;
    top->m_id = 7;
    group->m_id = 3;
    LinkOpenerFn previous = SetLinkOpener(record_open);
    g_opened.clear();
    EXPECT_TRUE(root.OpenLinkByCommand(ID_WEBLINK_FIRST + 7));
    EXPECT_FALSE(root.OpenLinkByCommand(ID_WEBLINK_FIRST + 8));
    EXPECT_TRUE(root.OpenLinkByCommand(ID_WEBLINK_FIRST + 3)) << "a group matches but has nothing to open";
    SetLinkOpener(previous);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"http://top"}));
}

// 2000 rounds of cloning and renumbering push g_nextTreeNodeId past 4000, yet after
// RenumberSubtree the link's command is still 41001.
TEST(WebLinksMenu, RebuiltCopiesKeepTheirCommandsInRange) {
    CWebLinkNode user;
    auto* group = new CWebLinkNode("G", "");
    user.AddChild(group);
    group->AddChild(new CWebLinkNode("L", "u"));
    CWebLinkNode pane;
    for (int round = 0; round < 2000; ++round) {
        pane.DeleteChildren();
        pane.AppendClonesOf(user);
        pane.RenumberSubtree();
    }
    EXPECT_GT(g_nextTreeNodeId, 4000);
    FakeMenu menu;
    pane.BuildMenu(&menu);
    EXPECT_EQ(menu.Text(), "G[41001:L]");

    // More links than the range holds: the first 999 links get commands, the rest stay pane-only.
    CWebLinkNode big;
    auto* bigGroup = new CWebLinkNode("Many", "");
    big.AddChild(bigGroup);
    for (int i = 0; i < 1100; ++i)
        bigGroup->AddChild(new CWebLinkNode("L" + std::to_string(i), "u"));
    big.RenumberSubtree();
    FakeMenu bigMenu;
    big.BuildMenu(&bigMenu);
    ASSERT_EQ(bigMenu.entries.size(), 1u);
    const FakeMenu& popup = *bigMenu.Open(0);
    ASSERT_EQ(popup.entries.size(), 999u);
    EXPECT_EQ(popup.entries.back().text, "41999:L998");
}

// Groups use no command numbers, so G0 to G998 each get a numbered link while the later popups are
// empty. Every command in the range opens a link: 999 URLs, from h/0 to h/998.
TEST(WebLinksMenu, GroupsTakeNoCommandNumbers) {
    // Thousands of one-link groups: the first 999 links have commands whatever the groups around them.
    CWebLinkNode root;
    for (int i = 0; i < 2000; ++i) {
        auto* group = new CWebLinkNode("G" + std::to_string(i), "");
        root.AddChild(group);
        group->AddChild(new CWebLinkNode("L" + std::to_string(i), "http://h/" + std::to_string(i)));
    }
    root.RenumberSubtree();
    FakeMenu menu;
    root.BuildMenu(&menu);
    ASSERT_EQ(menu.entries.size(), 2000u);
    for (size_t i = 0; i < menu.entries.size(); ++i) {
        FakeMenu* popup = menu.Open(i);
        // For i below 999 the popup text is "41001+i:Li"; for any later group it is empty.
        std::string expected = i < 999 ? std::to_string(41001 + i) + ":L" + std::to_string(i) : "";
        ASSERT_EQ(popup->Text(), expected) << i;
    }
    LinkOpenerFn previous = SetLinkOpener(record_open);
    g_opened.clear();
    for (UINT id = ID_WEBLINK_FIRST; id <= ID_WEBLINK_LAST; ++id)
        EXPECT_TRUE(root.OpenLinkByCommand(id)) << id;
    SetLinkOpener(previous);
    ASSERT_EQ(g_opened.size(), 999u);
    EXPECT_EQ(g_opened.front(), "http://h/0");
    EXPECT_EQ(g_opened.back(), "http://h/998");
}

} // namespace
