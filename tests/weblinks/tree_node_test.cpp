#include "tree_node.h"

#include "profile.h"
#include "settings_store.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A tree as text: a group as name{children}, a link as name(url,description).
std::string Describe(const CWebLinkNode& node) {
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

TEST_F(LinkProfile, HugeCountIsCapped) {
    WriteText("[WebLinks]\nNumUserLinks=2147483647\nUserLink0=A|N|U|\nUserLink9999=A|Last|U|\n"
              "UserLink10000=A|Beyond|U|\n");
    CWebLinkNode root;
    root.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    EXPECT_EQ(Describe(root), "A{N(U,) Last(U,)}");
}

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
    EXPECT_EQ(ReadText(), "[WebLinks]\nUserLink0=A|N1|http://one|first\nUserLink1=A\\B|N2|http://two|\n"
                          "UserLink2=A|N3|http://three|x\nNumUserLinks=3\nDisableWebLinksConfig=1\n");
}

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

TEST_F(LinkProfile, AShorterSaveLeavesStaleEntriesUnread) {
    WriteText("[WebLinks]\nNumUserLinks=3\nUserLink0=A|1|u|\nUserLink1=A|2|u|\nUserLink2=A|3|u|\n");
    CWebLinkNode root;
    root.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    CWebLinkNode* group = root.Child(0);
    while (group->GetChildCount() > 1) {
        CTreeNode* last = group->GetChild(group->GetChildCount() - 1);
        group->DetachChild(last);
        delete last;
    }
    root.SaveToProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    EXPECT_EQ(ReadText(),
              "[WebLinks]\nNumUserLinks=1\nUserLink0=A|1|u|\nUserLink1=A|2|u|\nUserLink2=A|3|u|\n");
    CWebLinkNode back;
    back.LoadFromProfile("WebLinks", "NumUserLinks", "UserLink", nullptr);
    EXPECT_EQ(Describe(back), "A{1(u,)}");
}

TEST_F(LinkProfile, AnyEntriesSettleAfterOneSave) {
    // Entries of separators, blanks and letters under a named top-level group, as a hand-edited file may
    // hold them: loading never fails, and what one save writes comes back and is written again unchanged
    // (nameless groups below the top fold into their parents on the first save).
    std::mt19937 random(17);
    const char alphabet[] = "||\\ab ";
    for (int round = 0; round < 40; ++round) {
        std::string lines = "[WebLinks]\nNumUserLinks=6\n";
        for (int i = 0; i < 6; ++i) {
            std::string entry = "g";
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

// A menu as text: items as id:text, popups as text[...].
class FakeMenu : public CLinkMenu {
  public:
    int GetMenuItemCount() const override { return static_cast<int>(entries.size()); }
    void DeleteMenu(int position) override { entries.erase(entries.begin() + position); }
    void AppendItem(UINT commandId, const std::string& text) override {
        entries.push_back({std::to_string(commandId) + ":" + text, nullptr});
    }
    CLinkMenu* AppendPopup(const std::string& text) override {
        entries.push_back({text, std::make_shared<FakeMenu>()});
        return entries.back().popup.get();
    }
    std::string Text() const {
        std::string text;
        for (const Entry& e : entries) {
            if (!text.empty()) text += ' ';
            text += e.text;
            if (e.popup) text += "[" + e.popup->Text() + "]";
        }
        return text;
    }
    struct Entry {
        std::string text;
        std::shared_ptr<FakeMenu> popup;
    };
    std::vector<Entry> entries;
};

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
    // Depth first from 0: G 0, L1 1, I 2, L2 3, Empty 4.
    FakeMenu menu;
    menu.AppendItem(32959, "Manager");
    menu.AppendItem(32958, "Toggle");
    menu.AppendItem(41001, "old link");
    menu.AppendPopup("old group");
    root.RebuildMenu(&menu);
    EXPECT_EQ(menu.Text(), "32959:Manager 32958:Toggle G[41002:L1 I[41004:L2]] Empty[]");
    root.RebuildMenu(&menu);
    EXPECT_EQ(menu.Text(), "32959:Manager 32958:Toggle G[41002:L1 I[41004:L2]] Empty[]");

    FakeMenu one;
    one.AppendItem(1, "only");
    root.RebuildMenu(&one);
    EXPECT_EQ(one.Text(), "1:only G[41002:L1 I[41004:L2]] Empty[]");
}

std::vector<std::string> g_opened;
void record_open(const std::string& url) {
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
    EXPECT_EQ(menu.Text(), "G[41002:L]");

    // More links than the range holds: the first 999 nodes get commands, the rest stay pane-only.
    CWebLinkNode big;
    auto* bigGroup = new CWebLinkNode("Many", "");
    big.AddChild(bigGroup);
    for (int i = 0; i < 1100; ++i)
        bigGroup->AddChild(new CWebLinkNode("L" + std::to_string(i), "u"));
    big.RenumberSubtree();
    FakeMenu bigMenu;
    big.BuildMenu(&bigMenu);
    ASSERT_EQ(bigMenu.entries.size(), 1u);
    const FakeMenu& popup = *bigMenu.entries[0].popup;
    ASSERT_EQ(popup.entries.size(), 998u);
    EXPECT_EQ(popup.entries.back().text, "41999:L997");
}

} // namespace
