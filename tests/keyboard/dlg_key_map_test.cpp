// The Map Keyboard dialog on screen: its lists, its reactions to mouse and keyboard, its buttons and boxes.
#include "dlg_key_map.h"
#include "gui_messagebox.h"
#include "keyboard_tables.h"
#include "virtual_keys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class MapKeyboardDialog : public ::testing::Test {
  protected:
    // Every map is reset and loaded with its defaults so each test starts from the same tables.
    // The hook records each message box and answers with m_answer instead of showing it.
    void SetUp() override {
        ResetKeyboardTables();
        for (int index = 0; index < KEYMAP_COUNT; ++index)
            LoadDefaultKeyMap(index);
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            m_boxes.push_back(call);
            return m_answer;
        });
    }
    // The hook captures this fixture, so it is removed before the fixture goes away.
    void TearDown() override { SetMessageBoxHook(nullptr); }

    // The map index, terminal type and callbacks are set before OnInitDialog. The function list
    // built there already shows names from m_macroFunctionName, such as User Macro 02 - Logon, and
    // m_onMapChanged counts each change into m_changes.
    std::unique_ptr<CDlgKeyMap> Open(int keyMapIndex, int termType) {
        auto dialog = std::make_unique<CDlgKeyMap>();
        dialog->m_keyMapIndex = keyMapIndex;
        dialog->m_termType = termType;
        // Returns the row name, " - " and a description that is empty except for User Macro 02.
        dialog->m_macroFunctionName = [](const std::string& name) {
            return name + " - " + (name == "User Macro 02" ? "Logon" : "");
        };
        dialog->m_onMapChanged = [this] { ++m_changes; };
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->show();
        return dialog;
    }
    static QComboBox* List(CDlgKeyMap& d, int id) { return qobject_cast<QComboBox*>(d.Control(id)); }
    static QStringList Items(QComboBox* list) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
    // findText gives -1 for a missing entry. The fatal assertion then ends only this helper, and
    // the calling test goes on with the failure recorded.
    static void Select(QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }
    static void Click(CDlgKeyMap& d, int id) {
        QTest::mouseClick(qobject_cast<QPushButton*>(d.Control(id)), Qt::LeftButton);
    }
    static QString Current(CDlgKeyMap& d) {
        return qobject_cast<QLabel*>(d.Control(CDlgKeyMap::IDC_CURRENT_FUNCTION))->text();
    }
    static QString OtherKeys(CDlgKeyMap& d) {
        return qobject_cast<QPlainTextEdit*>(d.Control(CDlgKeyMap::IDC_OTHER_KEYS))->toPlainText();
    }

    // Every message box the dialog asked for, in order, with its text, caption, owner and type.
    std::vector<MessageBoxCall> m_boxes;
    int m_answer = IDOK;
    int m_changes = 0;
};

TEST_F(MapKeyboardDialog, OpensWithNothingChosen) {
    // A fresh dialog has nothing selected in either list. The 3270 key list holds 54 names, with
    // Backspace at index 12.
    auto d = Open(KEYMAP_IBM3270, TT_IBM3270);
    EXPECT_EQ(d->windowTitle(), "Map Keyboard");
    QComboBox* keys = List(*d, CDlgKeyMap::IDC_KEY_LIST);
    QComboBox* functions = List(*d, CDlgKeyMap::IDC_FUNCTION_LIST);
    EXPECT_EQ(keys->currentIndex(), -1);
    EXPECT_EQ(functions->currentIndex(), -1);
    EXPECT_EQ(Current(*d), "");
    EXPECT_EQ(OtherKeys(*d), "");
    const QStringList keyItems = Items(keys);
    ASSERT_EQ(keyItems.size(), 54);
    EXPECT_EQ(keyItems.first(), "F1");
    EXPECT_EQ(keyItems[12], "Backspace");
    EXPECT_EQ(keyItems.last(), "9");
    const QStringList functionItems = Items(functions);
    EXPECT_TRUE(functionItems.contains("PF24"));
    EXPECT_TRUE(functionItems.contains("User Macro 02 - Logon"));
    EXPECT_TRUE(functionItems.contains("User Macro 03 - "));
    EXPECT_FALSE(functionItems.contains("Next T27 Terminal Page"));

    // Mapping with nothing chosen shows one box with no owner and leaves m_changes at 0.
    Click(*d, CDlgKeyMap::IDC_MAP_THIS_KEY);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Please choose a key and function first.");
    EXPECT_EQ(m_boxes[0].caption, "Nothing to assign");
    EXPECT_EQ(m_boxes[0].owner, nullptr);
    EXPECT_EQ(m_changes, 0);

    // The T27 function list offers the T27 page function and no PF keys.
    auto t27 = Open(KEYMAP_T27, TT_TD830);
    const QStringList t27Items = Items(List(*t27, CDlgKeyMap::IDC_FUNCTION_LIST));
    EXPECT_FALSE(t27Items.contains("PF1"));
    EXPECT_TRUE(t27Items.contains("Next T27 Terminal Page"));
}

TEST_F(MapKeyboardDialog, KeyboardChoiceOfTheFunctionIsWhatGetsMapped) {
    auto d = Open(KEYMAP_IBM3270, TT_IBM3270);
    Select(List(*d, CDlgKeyMap::IDC_KEY_LIST), "Backspace");
    EXPECT_EQ(Current(*d), "(not currently mapped)");
    QComboBox* functions = List(*d, CDlgKeyMap::IDC_FUNCTION_LIST);
    Select(functions, "Cursor Down");
    EXPECT_EQ(OtherKeys(*d), "Cursor Down");
    // One step down the list with the keyboard, the list closed: the next function is shown and mapped.
    functions->setFocus();
    QTest::keyClick(functions, Qt::Key_Down);
    ASSERT_EQ(functions->currentText(), "Cursor Left");
    EXPECT_EQ(OtherKeys(*d), "Cursor Left");
    Click(*d, CDlgKeyMap::IDC_MAP_THIS_KEY);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].at(VK_BACK), TF_LEFT);
    EXPECT_EQ(Current(*d), "Cursor Left");
    // Backspace joins the keys listed for Cursor Left, one per line. The 3270 change leaves the
    // 5250 map without Backspace, and the T27 map keeps its own default of Cursor Left for it.
    EXPECT_EQ(OtherKeys(*d), "Backspace\nCursor Left");
    EXPECT_EQ(m_changes, 1);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM5250].count(VK_BACK), 0u) << "the 5250 map is left alone";
    EXPECT_EQ(g_keyMaps[KEYMAP_T27].at(VK_BACK), TF_LEFT);
}

TEST_F(MapKeyboardDialog, ShiftAndCtrlComposeTheKey) {
    auto d = Open(KEYMAP_T27, TT_TD830);
    Select(List(*d, CDlgKeyMap::IDC_KEY_LIST), "5");
    EXPECT_EQ(Current(*d), "(combination not mappable)");
    // Clicking the Ctrl box recomposes the chosen key at once, turning the unmappable 5 into
    // Ctrl+5.
    QTest::mouseClick(d->Control(CDlgKeyMap::IDC_CTRL), Qt::LeftButton);
    EXPECT_EQ(Current(*d), "(not currently mapped)");
    Select(List(*d, CDlgKeyMap::IDC_KEY_LIST), "End");
    EXPECT_EQ(Current(*d), "Erase to End of Line");
    QTest::mouseClick(d->Control(CDlgKeyMap::IDC_SHIFT), Qt::LeftButton);
    EXPECT_EQ(Current(*d), "Erase to End of Page");
    Select(List(*d, CDlgKeyMap::IDC_FUNCTION_LIST), "Transmit Screen");
    EXPECT_EQ(OtherKeys(*d), "NumPad +\nF12\nShift+Enter");
    Click(*d, CDlgKeyMap::IDC_MAP_THIS_KEY);
    // Key codes add 0x200 for Shift and 0x400 for Ctrl, so Shift+Ctrl+End is 0x200 + 0x400 +
    // VK_END (0x23) = 0x623.
    EXPECT_EQ(g_keyMaps[KEYMAP_T27].at(0x623), TF_XMIT);
    EXPECT_EQ(OtherKeys(*d), "NumPad +\nF12\nShift+Enter\nShift+Ctrl+End");
    // Reset brings back this key's own default, Erase to End of Page, and counts as a second
    // change.
    Click(*d, CDlgKeyMap::IDC_RESET_THIS_KEY);
    EXPECT_EQ(g_keyMaps[KEYMAP_T27].at(0x623), TF_ERASE_END_PAGE);
    EXPECT_EQ(Current(*d), "Erase to End of Page");
    EXPECT_EQ(m_changes, 2);
}

TEST_F(MapKeyboardDialog, ResetAllKeysAnsweredBothWays) {
    auto d = Open(KEYMAP_IBM5250, TT_IBM5250);
    Select(List(*d, CDlgKeyMap::IDC_KEY_LIST), "Home");
    Select(List(*d, CDlgKeyMap::IDC_FUNCTION_LIST), "Home Cursor");
    Click(*d, CDlgKeyMap::IDC_MAP_THIS_KEY);
    ASSERT_EQ(g_keyMaps[KEYMAP_IBM5250].at(VK_HOME), TF_HOME);

    // Cancel leaves the custom Home mapping and m_changes as they were. The box is owned by the
    // dialog and asks with OK and Cancel.
    m_answer = IDCANCEL;
    Click(*d, CDlgKeyMap::IDC_RESET_ALL_KEYS);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "You will lose your customized keyboard settings.  OK to revert?");
    EXPECT_EQ(m_boxes[0].caption, "Please confirm");
    EXPECT_EQ(m_boxes[0].owner, d.get());
    EXPECT_EQ(m_boxes[0].type & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM5250].at(VK_HOME), TF_HOME);
    EXPECT_EQ(m_changes, 1);

    m_answer = IDOK;
    // After OK the 5250 map holds its 42 defaults again, which have no Home entry. The key
    // therefore shows as unmapped, and Home Cursor lists no keys.
    Click(*d, CDlgKeyMap::IDC_RESET_ALL_KEYS);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM5250].count(VK_HOME), 0u);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM5250].size(), 42u);
    EXPECT_EQ(Current(*d), "(not currently mapped)");
    EXPECT_EQ(OtherKeys(*d), "");
    EXPECT_EQ(m_changes, 2);
}

TEST_F(MapKeyboardDialog, ChangesStayHoweverTheDialogCloses) {
    // Runs once closing with the OK button and once with Escape; the mapping made while the dialog
    // is open stays either way.
    for (bool escape : {false, true}) {
        ResetKeyboardTables();
        LoadDefaultKeyMap(KEYMAP_IBM3270);
        CDlgKeyMap dialog;
        dialog.m_keyMapIndex = KEYMAP_IBM3270;
        dialog.m_termType = TT_IBM3270;
        // The zero-delay timer runs the clicks inside DoModal's event loop, after the dialog is
        // open, and then closes it.
        QTimer::singleShot(0, &dialog, [&dialog, escape] {
            Select(List(dialog, CDlgKeyMap::IDC_KEY_LIST), "Delete");
            Select(List(dialog, CDlgKeyMap::IDC_FUNCTION_LIST), "Clear Screen");
            Click(dialog, CDlgKeyMap::IDC_MAP_THIS_KEY);
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                Click(dialog, IDOK);
        });
        // Escape gives IDCANCEL and the OK button IDOK.
        EXPECT_EQ(dialog.DoModal(), escape ? IDCANCEL : IDOK);
        EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].at(VK_DELETE), TF_CLEAR_SCREEN) << escape;
    }
}

} // namespace
