// The Web Link Manager: fields and buttons by selection, edits reaching the nodes, refused characters,
// adding, deleting and moving, and how the dialog ends.
#include "weblinks_fixture.h"

#include "dlg_weblink_mgr.h"
#include "gui_messagebox.h"

#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The hook records each box and answers with answer, which a case can change between clicks. The
// working tree is A{N, N1} and B{N, C{Deep}}. The two links named N let cases check renaming and
// selection by position. OnInitDialog is called directly, then the dialog is shown and events
// processed, so fields and buttons reflect the first selection.
struct Manager : ::testing::Test {
    void SetUp() override {
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return answer;
        });
        auto* a = new CWebLinkNode("A", "");
        dialog.m_workRoot.AddChild(a);
        a->AddChild(new CWebLinkNode("N", "http://n", "first"));
        a->AddChild(new CWebLinkNode("N1", "http://n1"));
        auto* b = new CWebLinkNode("B", "");
        dialog.m_workRoot.AddChild(b);
        b->AddChild(new CWebLinkNode("N", "http://other"));
        auto* c = new CWebLinkNode("C", "");
        b->AddChild(c);
        c->AddChild(new CWebLinkNode("Deep", "http://deep"));
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.show();
        QApplication::processEvents();
    }
    // Clears the hook so no later case sends boxes into a dialog fixture that no longer exists.
    void TearDown() override { SetMessageBoxHook(nullptr); }
    void Select(const char* name) {
        QTreeWidgetItem* item = FindItem(dialog.Tree(), QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        dialog.Tree()->setCurrentItem(item);
    }
    // Selects the n-th item of that name (0 first) in display order.
    void SelectNth(const char* name, int n) {
        // Recursive findItems returns matches in display order, so n 0 is the N under A and n 1
        // the N under B.
        auto found =
            dialog.Tree()->findItems(QString::fromLatin1(name), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_GT(found.size(), n);
        dialog.Tree()->setCurrentItem(found[n]);
    }
    // Null when the control with that id is not a push button, which would crash the caller.
    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(dialog.Control(id)); }
    QString Items() { return ItemsText(nullptr, dialog.Tree()); }
    // Enabled state of name, description, URL, Delete, Add Group, Add Link.
    std::vector<bool> Enabled() {
        // The order here is the order of the bool vectors the cases compare against.
        return {dialog.m_editName->isEnabled(),
                dialog.m_editDescription->isEnabled(),
                dialog.m_editURL->isEnabled(),
                Button(CDlgWebLinkMgr::IDC_DELETE)->isEnabled(),
                Button(CDlgWebLinkMgr::IDC_ADD_GROUP)->isEnabled(),
                Button(CDlgWebLinkMgr::IDC_ADD_LINK)->isEnabled()};
    }
    std::vector<MessageBoxCall> boxes;
    int answer = IDYES;
    CDlgWebLinkMgr dialog;
};

TEST_F(Manager, OpensOnTheTopItemWithEverythingExpanded) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Web Link Manager"));
    // The dialog wraps the working root's children in a "Web Links" top item that has no node of
    // its own.
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N N1} B{N C{Deep}}}"));
    EXPECT_EQ(dialog.Tree()->currentItem(), dialog.Tree()->topLevelItem(0));
    EXPECT_TRUE(FindItem(dialog.Tree(), QStringLiteral("C"))->isExpanded());
    // On the top item, every field and button is off except Add Group, because only groups may go
    // at the top.
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, true, false}));
    // "Save && Exit" is how a literal ampersand is written in a button label; a single & marks the
    // shortcut letter.
    for (auto [id, text] : std::vector<std::pair<int, const char*>>{{1011, "Add &Group"},
                                                                    {1005, "Add &Link"},
                                                                    {1004, "&Delete"},
                                                                    {1006, "&Help..."},
                                                                    {1014, "Cancel"},
                                                                    {1020, "Save && Exit"}})
        EXPECT_EQ(Button(id)->text(), QString::fromLatin1(text)) << id;
}

TEST_F(Manager, FieldsFollowTheSelection) {
    Select("A");
    // A group allows a name, Delete, Add Group and Add Link, but no description or URL. A link
    // enables all three fields but not Add Group, since groups do not go inside a link.
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, true, true, true}));
    EXPECT_EQ(dialog.m_editName->text(), QStringLiteral("A"));
    EXPECT_EQ(dialog.m_editURL->text(), QString());
    SelectNth("N", 0);
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true, true, false, true}));
    EXPECT_EQ(dialog.m_editName->text(), QStringLiteral("N"));
    EXPECT_EQ(dialog.m_editDescription->text(), QStringLiteral("first"));
    EXPECT_EQ(dialog.m_editURL->text(), QStringLiteral("http://n"));
    // Selecting the top item empties the name field, because there is no node to show.
    Select("Web Links");
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_EQ(dialog.m_editName->text(), QString());
}

TEST_F(Manager, EditsReachTheNodeWhenTheSelectionMoves) {
    SelectNth("N", 0);
    // The field edits are written into the node only when the selection moves away, so the node is
    // checked after selecting A.
    dialog.m_editName->clear();
    dialog.m_editURL->setText(QStringLiteral("https://changed/"));
    Select("A");
    CWebLinkNode* n = dialog.m_workRoot.Child(0)->Child(0);
    // An emptied name is not stored. The URL change on the same link is stored and sets
    // m_modified.
    EXPECT_EQ(n->m_name, "N") << "an emptied name keeps the old one";
    EXPECT_EQ(n->m_url, "https://changed/");
    EXPECT_TRUE(dialog.m_modified);
    dialog.m_editName->setText(QStringLiteral("Renamed"));
    Select("B");
    // Renaming the group updates its node and the tree item's text once B is selected.
    EXPECT_EQ(dialog.m_workRoot.Child(0)->m_name, "Renamed");
    EXPECT_TRUE(FindItem(dialog.Tree(), QStringLiteral("Renamed")));
}

TEST_F(Manager, ProfileBytesSurviveBrowsingAndEditing) {
    // A name from a file written on another system, one byte per character: looking at it changes nothing.
    CWebLinkNode* link = dialog.m_workRoot.Child(0)->Child(1);
    // The name holds the byte 0xFC. The item text is set from the same bytes through LinkText, so
    // Select can find it by that name.
    link->SetName("B\xFCro");
    FindItem(dialog.Tree(), QStringLiteral("N1"))->setText(0, LinkText(link->GetName()));
    Select("B\xFCro");
    // The field shows the byte as the Latin-1 character ü. Leaving it without typing must write
    // nothing back and leave m_modified unset.
    EXPECT_EQ(dialog.m_editName->text(), QString::fromUtf8("B\xC3\xBCro"));
    Select("A");
    EXPECT_FALSE(dialog.m_modified);
    EXPECT_EQ(link->GetName(), "B\xFCro");
    // A typed accented letter reaches the node as the same single byte.
    Select("B\xFCro");
    // Typing ä into the field stores the single byte 0xE4, so bytes round-trip both ways.
    dialog.m_editName->setText(QString::fromUtf8("\xC3\xA4ra"));
    Select("A");
    EXPECT_EQ(link->GetName(), "\xE4ra");
}

// m_refusals counts refused keystrokes. The name field refuses both the bar and the backslash:
// "a|b\\c" gives "abc" and 2 refusals. The URL field refuses only the bar, keeping the backslash,
// and the description refuses neither. Of 16 typed letters the name keeps 12: the length cap
// counts no refusals.
TEST_F(Manager, RefusedCharactersTypedOrPasted) {
    SelectNth("N", 0);
    struct Case {
        CLimitCharEdit* edit;
        const char* typed;
        const char* text;
        int refusals;
    } cases[] = {
        {dialog.m_editName, "a|b\\c", "abc", 2},
        {dialog.m_editURL, "x|y\\z", "xy\\z", 1},
        {dialog.m_editDescription, "p|q", "p|q", 0},
        {dialog.m_editName, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL", 0},
    };
    for (const Case& c : cases) {
        c.edit->clear();
        c.edit->setFocus();
        // Refusals accumulate over the edit's lifetime, so each case compares against the count
        // from before its own typing.
        int before = c.edit->m_refusals;
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(c.edit->m_refusals - before, c.refusals) << c.typed;
    }
    // Pasted text loses the characters the profile could not carry back.
    dialog.m_editName->clear();
    QApplication::clipboard()->setText(QStringLiteral("G|r\\p"));
    dialog.m_editName->setFocus();
    QTest::keySequence(dialog.m_editName, QKeySequence::Paste);
    // A paste is filtered like typing: "G|r\\p" becomes "Grp". The filtered name is what reaches
    // the node on the next selection change.
    EXPECT_EQ(dialog.m_editName->text(), QStringLiteral("Grp"));
    Select("A");
    EXPECT_EQ(dialog.m_workRoot.Child(0)->Child(0)->m_name, "Grp");
}

TEST_F(Manager, AddGroupAndLink) {
    Select("Web Links");
    // With the top item selected, the new group goes after A and B, becomes the current item and
    // gets group field states.
    Button(CDlgWebLinkMgr::IDC_ADD_GROUP)->click();
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N N1} B{N C{Deep}} New Group}"));
    EXPECT_EQ(dialog.m_editName->text(), QStringLiteral("New Group"));
    // The whole default name is left selected in the name field, so typing replaces it.
    EXPECT_EQ(dialog.m_editName->selectedText(), QStringLiteral("New Group"));
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false, true, true, true}));
    Button(CDlgWebLinkMgr::IDC_ADD_LINK)->click();
    // Reads the node text from "New Group" onward, to check that the new link sits inside the new
    // group with kNewLinkUrl.
    EXPECT_EQ(NodesText(dialog.m_workRoot).substr(NodesText(dialog.m_workRoot).find("New Group")),
              std::string("New Group{New Link(") + CDlgWebLinkMgr::kNewLinkUrl + ")}");
    // With a link selected the new one goes beside it, after the others.
    SelectNth("N", 0);
    // With a link selected, Add Link adds a sibling at the end of that link's group, not right
    // after the selected link.
    Button(CDlgWebLinkMgr::IDC_ADD_LINK)->click();
    EXPECT_EQ(ItemsText(FindItem(dialog.Tree(), QStringLiteral("A")), dialog.Tree()),
              QStringLiteral("N N1 New Link"));
    EXPECT_TRUE(dialog.m_modified);
}

// A tree as text with descriptions: a group as name{children}, a link as name(url,description).
std::string FullText(const CWebLinkNode& node) {
    std::string text;
    for (int i = 0; i < node.GetChildCount(); ++i) {
        const CWebLinkNode* child = node.Child(i);
        if (i) text += ' ';
        text += child->IsGroup() ? child->m_name + "{" + FullText(*child) + "}"
                                 : child->m_name + "(" + child->m_url + "," + child->m_description + ")";
    }
    return text;
}

TEST(ManagerChanges, EveryKindOfChangeIsKeptBySaveAndExit) {
    // Each change alone: it reaches the working copy, and the dialog counts as changed, so the frame takes
    // the copy back. A change that is not counted is lost without a word.
    using Dialog = CDlgWebLinkMgr;
    // Each case builds its own dialog with A{N, N1} and B{C{Deep}}. There is no second N, so
    // selecting by name is unambiguous.
    auto select = [](Dialog& d, const char* name) {
        QTreeWidgetItem* item = FindItem(d.Tree(), QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        d.Tree()->setCurrentItem(item);
    };
    auto click = [](Dialog& d, int id) { qobject_cast<QPushButton*>(d.Control(id))->click(); };
    // Moves the cursor to the end without selecting, so the typed text is appended to what the
    // field holds.
    auto type = [](CLimitCharEdit* edit, const char* text) {
        edit->setFocus();
        edit->end(false);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    struct Case {
        const char* name;
        std::function<void(Dialog&)> change;
        const char* tree;
    } cases[] = {
        {"add group",
         [&](Dialog& d) {
             select(d, "Web Links");
             click(d, Dialog::IDC_ADD_GROUP);
         },
         "A{N(http://n,first) N1(http://n1,)} B{C{Deep(http://deep,)}} New Group{}"},
        {"add link",
         [&](Dialog& d) {
             select(d, "C");
             click(d, Dialog::IDC_ADD_LINK);
         },
         "A{N(http://n,first) N1(http://n1,)} B{C{Deep(http://deep,) New Link(http://www.example.com/,)}}"},
        {"delete link",
         [&](Dialog& d) {
             select(d, "N1");
             click(d, Dialog::IDC_DELETE);
         },
         "A{N(http://n,first)} B{C{Deep(http://deep,)}}"},
        {"delete group by key",
         [&](Dialog& d) {
             // The Delete key in the tree removes C with its child and asks the same question the
             // button does. The hook answers IDYES to that question.
             select(d, "C");
             d.Tree()->setFocus();
             QTest::keyClick(d.Tree(), Qt::Key_Delete);
         },
         "A{N(http://n,first) N1(http://n1,)} B{}"},
        {"description",
         [&](Dialog& d) {
             select(d, "N");
             type(d.m_editDescription, " and more");
         },
         "A{N(http://n,first and more) N1(http://n1,)} B{C{Deep(http://deep,)}}"},
        {"URL",
         [&](Dialog& d) {
             select(d, "Deep");
             type(d.m_editURL, "/x");
         },
         "A{N(http://n,first) N1(http://n1,)} B{C{Deep(http://deep/x,)}}"},
        {"name",
         [&](Dialog& d) {
             select(d, "N1");
             type(d.m_editName, "x");
         },
         "A{N(http://n,first) N1x(http://n1,)} B{C{Deep(http://deep,)}}"},
        {"move",
         [&](Dialog& d) { d.MoveItem(FindItem(d.Tree(), QStringLiteral("C")), CTreeMenu::RootHandle()); },
         "A{N(http://n,first) N1(http://n1,)} B{} C{Deep(http://deep,)}"},
    };
    // Every confirmation is answered Yes, so deletions go through and Save & Exit is never held up
    // by a question.
    SetMessageBoxHook([](const MessageBoxCall&) { return IDYES; });
    for (const Case& c : cases) {
        Dialog d;
        auto* a = new CWebLinkNode("A", "");
        d.m_workRoot.AddChild(a);
        a->AddChild(new CWebLinkNode("N", "http://n", "first"));
        a->AddChild(new CWebLinkNode("N1", "http://n1"));
        auto* b = new CWebLinkNode("B", "");
        d.m_workRoot.AddChild(b);
        auto* cGroup = new CWebLinkNode("C", "");
        b->AddChild(cGroup);
        cGroup->AddChild(new CWebLinkNode("Deep", "http://deep"));
        ASSERT_TRUE(d.OnInitDialog());
        d.show();
        QApplication::processEvents();
        c.change(d);
        // Save & Exit must end the dialog with IDOK and leave m_modified set. The frame takes the
        // working copy back only when m_modified is set.
        click(d, Dialog::IDC_SAVE_AND_EXIT);
        EXPECT_EQ(d.result(), IDOK) << c.name;
        EXPECT_TRUE(d.m_modified) << c.name;
        EXPECT_EQ(FullText(d.m_workRoot), c.tree) << c.name;
    }
    SetMessageBoxHook(nullptr);
}

TEST_F(Manager, DescriptionEditsReachTheNode) {
    SelectNth("N", 0);
    dialog.m_editDescription->setFocus();
    // selectAll makes the typing replace "first". The bar is allowed here, unlike in name and URL.
    dialog.m_editDescription->selectAll();
    QTest::keyClicks(dialog.m_editDescription, QStringLiteral("second | part"));
    Select("B");
    EXPECT_EQ(dialog.m_workRoot.Child(0)->Child(0)->m_description, "second | part");
    EXPECT_TRUE(dialog.m_modified);
    // Coming back to the link reads the stored description back into the field.
    SelectNth("N", 0);
    EXPECT_EQ(dialog.m_editDescription->text(), QStringLiteral("second | part"));
}

TEST_F(Manager, TheTreeFollowsTheNameAsItIsTyped) {
    Select("C");
    Button(CDlgWebLinkMgr::IDC_ADD_LINK)->click();
    QTreeWidgetItem* added = dialog.Tree()->currentItem();
    ASSERT_EQ(added->text(0), QStringLiteral("New Link"));
    // The Add Link button left the whole name selected in the focused field: typing replaces it.
    QTest::keyClicks(dialog.m_editName, QStringLiteral("Tra|cker"));
    EXPECT_EQ(added->text(0), QStringLiteral("Tracker")) << "before the item is left, refused bar dropped";
    dialog.m_editName->clear();
    // A name of only spaces does not rename the item, which falls back to the name it had before.
    QTest::keyClicks(dialog.m_editName, QStringLiteral("  "));
    EXPECT_EQ(added->text(0), QStringLiteral("New Link")) << "a blank name keeps the old one";
    // The trailing space is trimmed, so the item reads "Wiki". Leaving the item stores the same
    // trimmed name in its node.
    QTest::keyClicks(dialog.m_editName, QStringLiteral("Wiki "));
    EXPECT_EQ(added->text(0), QStringLiteral("Wiki"));
    Select("A");
    EXPECT_EQ(added->text(0), QStringLiteral("Wiki"));
    EXPECT_EQ(CTreeMenu::NodeOf(added)->m_name, "Wiki");
    // Typing in another item's field renames that item only.
    Select("N1");
    // Appending "2" to N1 renames only the current item, N1 in group A, and leaves the earlier
    // link as it was.
    QTest::keyClicks(dialog.m_editName, QStringLiteral("2"));
    EXPECT_EQ(FindItem(dialog.Tree(), QStringLiteral("N12"))->parent()->text(0), QStringLiteral("A"));
    EXPECT_EQ(added->text(0), QStringLiteral("Wiki"));
}

TEST_F(Manager, AddLinkStopsAtTheMostASaveKeeps) {
    // Links up to the limit beside the tree's own (they need no items to be counted).
    CWebLinkNode* a = dialog.m_workRoot.Child(0);
    // Nodes added directly count toward CountLinks without tree items. This fills A until the
    // total reaches MAX_WEB_LINK_ENTRIES, which the box text gives as 10000.
    for (int i = dialog.m_workRoot.CountLinks(); i < MAX_WEB_LINK_ENTRIES; ++i)
        a->AddChild(new CWebLinkNode("X" + std::to_string(i), "http://x/"));
    Select("N1");
    // At the limit Add Link shows one warning box, marks nothing modified, adds no link and keeps
    // N1 selected.
    Button(CDlgWebLinkMgr::IDC_ADD_LINK)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Add Error!"));
    EXPECT_EQ(
        boxes[0].text,
        QStringLiteral(
            "Unable to add link!\n\nThe web links already hold 10000 links,\nas many as can be saved."));
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_FALSE(dialog.m_modified);
    EXPECT_EQ(dialog.m_workRoot.CountLinks(), MAX_WEB_LINK_ENTRIES);
    EXPECT_EQ(dialog.Tree()->currentItem()->text(0), QStringLiteral("N1"));
    // Groups still go in; after a deletion a link does too.
    Button(CDlgWebLinkMgr::IDC_DELETE)->click();
    Select("A");
    Button(CDlgWebLinkMgr::IDC_ADD_LINK)->click();
    EXPECT_EQ(boxes.size(), 2u) << "only the delete question";
    EXPECT_EQ(dialog.m_workRoot.CountLinks(), MAX_WEB_LINK_ENTRIES);
    EXPECT_EQ(dialog.Tree()->currentItem()->text(0), QStringLiteral("New Link"));
}

TEST_F(Manager, DeleteAsksOnceAndTakesTheSubtree) {
    // Answering No to the group question changes nothing and leaves m_modified unset.
    Select("B");
    answer = IDNO;
    Button(CDlgWebLinkMgr::IDC_DELETE)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Delete Group?"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("This will permanently delete the\nselected group and all of its "
                                            "children.\n\nAre you certain you wish to\ncontinue?"));
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_FALSE(dialog.m_modified);
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N N1} B{N C{Deep}}}"));
    answer = IDYES;
    // Yes removes B with every node under it. The selection returns to the top item, and the
    // fields take the top item's states.
    Button(CDlgWebLinkMgr::IDC_DELETE)->click();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N N1}}"));
    EXPECT_EQ(NodesText(dialog.m_workRoot), "A{N(http://n) N1(http://n1)}");
    EXPECT_EQ(dialog.Tree()->currentItem(), dialog.Tree()->topLevelItem(0));
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false, false, true, false}));

    SelectNth("N1", 0);
    dialog.Tree()->setFocus();
    // The Delete key on a link asks the link question, "Delete Link?", not the group one.
    QTest::keyClick(dialog.Tree(), Qt::Key_Delete);
    EXPECT_EQ(boxes.back().caption, QStringLiteral("Delete Link?"));
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N}}"));
    // The top item cannot be deleted, by the key either.
    Select("Web Links");
    // The top item has no node, so the Delete key does nothing and no third question appears.
    QTest::keyClick(dialog.Tree(), Qt::Key_Delete);
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(Manager, MovesRenameAgainstTheirNewSiblings) {
    // Moving B's N into A renames it N2, the first free number after the N and N1 already there.
    // The moved item stays current.
    QTreeWidgetItem* otherN =
        dialog.Tree()->findItems(QStringLiteral("N"), Qt::MatchExactly | Qt::MatchRecursive)[1];
    dialog.MoveItem(otherN, FindItem(dialog.Tree(), QStringLiteral("A")));
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N N1 N2} B{C{Deep}}}"));
    EXPECT_EQ(NodesText(dialog.m_workRoot),
              "A{N(http://n) N1(http://n1) N2(http://other)} B{C{Deep(http://deep)}}");
    EXPECT_EQ(dialog.Tree()->currentItem(), otherN);
    // Within its own group a link keeps its name and goes last.
    dialog.MoveItem(FindItem(dialog.Tree(), QStringLiteral("N")),
                    FindItem(dialog.Tree(), QStringLiteral("A")));
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N1 N2 N} B{C{Deep}}}"));
    // The last child leaving a group leaves it without an expand button.
    QTreeWidgetItem* c = FindItem(dialog.Tree(), QStringLiteral("C"));
    // Deep leaving C empties it. C reports no children yet stays marked expanded.
    dialog.MoveItem(FindItem(dialog.Tree(), QStringLiteral("Deep")),
                    FindItem(dialog.Tree(), QStringLiteral("B")));
    EXPECT_EQ(c->childCount(), 0);
    EXPECT_TRUE(c->isExpanded());
    // A group never goes below itself, even when asked directly.
    QTreeWidgetItem* b = FindItem(dialog.Tree(), QStringLiteral("B"));
    // Moving B into its child C, or into B itself, is refused, and the tree stays as it was.
    dialog.MoveItem(b, c);
    dialog.MoveItem(b, b);
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N1 N2 N} B{C Deep}}"));
    // A link never goes into the root.
    dialog.MoveItem(FindItem(dialog.Tree(), QStringLiteral("Deep")), CTreeMenu::RootHandle());
    EXPECT_EQ(Items(), QStringLiteral("Web Links{A{N1 N2 N} B{C Deep}}"));
}

TEST_F(Manager, SaveAndExitUntouchedChangesNothing) {
    std::string before = NodesText(dialog.m_workRoot);
    // Save & Exit with no change still ends with IDOK. m_modified stays unset, so the frame has
    // nothing to take back, and no box is shown.
    Button(CDlgWebLinkMgr::IDC_SAVE_AND_EXIT)->click();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_FALSE(dialog.m_modified);
    EXPECT_EQ(NodesText(dialog.m_workRoot), before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Manager, CancelAsksAboutChanges) {
    SelectNth("N", 0);
    dialog.m_editURL->setText(QStringLiteral("http://new"));
    // The edit sets m_modified, so Cancel asks the discard question. No keeps the dialog open with
    // the edit in place.
    answer = IDNO;
    Button(CDlgWebLinkMgr::IDC_CANCEL_BUTTON)->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Discard Changes?"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Are you certain you want to discard\nyour changes?"));
    EXPECT_TRUE(dialog.isVisible()) << "No keeps the dialog open";
    EXPECT_TRUE(dialog.m_modified);
    EXPECT_EQ(dialog.m_editURL->text(), QStringLiteral("http://new"));
    // Yes closes the dialog with IDCANCEL and clears m_modified, so the frame keeps its links.
    answer = IDYES;
    Button(CDlgWebLinkMgr::IDC_CANCEL_BUTTON)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_FALSE(dialog.m_modified);
}

TEST_F(Manager, EnterAndEscDoNotCloseClosingCancels) {
    SelectNth("N", 0);
    dialog.m_editName->setFocus();
    // Return and Escape in a field, and Escape in the tree, neither accept nor reject the dialog.
    QTest::keyClick(dialog.m_editName, Qt::Key_Return);
    QTest::keyClick(dialog.m_editName, Qt::Key_Escape);
    dialog.Tree()->setFocus();
    QTest::keyClick(dialog.Tree(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    // Closing the window rejects the dialog with IDCANCEL without the discard question, even with
    // m_modified set.
    dialog.m_modified = TRUE;
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_TRUE(boxes.empty()) << "closing the window does not ask";
}

} // namespace
