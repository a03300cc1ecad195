// The dormant documents and the authoring dialogs' handlers, as they would behave if something opened them.
#include "authoring_dialogs.h"
#include "dialog_items.h"
#include "dormant_docs.h"
#include "gui_messagebox.h"
#include "vardaapp.h"
#include "wnd_table.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(DormantDocuments, CreatedByClassNewOpenAndASaveThatOnlyNamesThem) {
    // The application-wide recent file list is swapped for a fresh one and put back at the end, so
    // the names each save records start from an empty list and do not leak into other tests.
    auto saved = std::move(theApp.m_pRecentFileList);
    theApp.m_pRecentFileList = std::make_unique<CRecentFileList>(4);
    struct Case {
        const CRuntimeClass* runtimeClass;
        const char* name;
        const char* savedPath;
    };
    const Case cases[] = {
        {RUNTIME_CLASS(CQVBrowserDoc), "CQVBrowserDoc", "Zadirudaz"},
        {RUNTIME_CLASS(CSeeTxtDoc), "CSeeTxtDoc", "Txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CObject> object(c.runtimeClass->CreateObject());
        ASSERT_TRUE(object);
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, c.name);
        auto* doc = static_cast<CDocument*>(object.get());
        // A path and the modified flag are set first so that the next checks show OnNewDocument
        // clearing both.
        doc->SetPathName("/tmp/old.tov", FALSE);
        doc->SetModifiedFlag(TRUE);
        EXPECT_TRUE(doc->OnNewDocument());
        EXPECT_EQ(doc->GetPathName(), "");
        EXPECT_FALSE(doc->IsModified());
        // Opening a path that does not exist still reports success.
        EXPECT_TRUE(doc->OnOpenDocument("/nonexistent/file"));
        EXPECT_TRUE(doc->DoFileSave());
        EXPECT_EQ(doc->GetPathName(), c.savedPath);
        EXPECT_EQ(doc->GetTitle(), c.savedPath);
        EXPECT_EQ(theApp.m_pRecentFileList->m_arrNames[0], c.savedPath);
    }
    // After both cases, the first document's name has moved down to index 1, because the second
    // save's name went in at index 0.
    EXPECT_EQ(theApp.m_pRecentFileList->m_arrNames[1], "Zadirudaz");
    theApp.m_pRecentFileList = std::move(saved);
}

struct DialogTest : ::testing::Test {
    std::vector<MessageBoxCall> boxes;
    void SetUp() override {
        // Each message box is recorded and answered with IDOK at once, so the handlers under test
        // never wait on a box.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return IDOK;
        });
    }
    // The hook is cleared so that later tests do not record into a fixture that no longer exists.
    void TearDown() override { SetMessageBoxHook(nullptr); }
};

TEST_F(DialogTest, UseExistingNeedsAChosenScreen) {
    CDlgChooseScreen dialog({"LOGON", "MENU", "ORDERS"});
    dialog.show();
    ASSERT_TRUE(GetDlgItem(&dialog, IDC_USE_EXISTING));
    dialog.OnUseExisting();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), "Choose an existing screen name first.");
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays";
    EXPECT_EQ(dialog.m_screenName, "");

    // Index 1 of the three names given picks "MENU".
    dialog.ScreenNames()->setCurrentIndex(1);
    dialog.OnUseExisting();
    // The count stays at one: a screen is now chosen, so no second box is shown.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1129);
    EXPECT_EQ(dialog.m_screenName, "MENU");
}

TEST_F(DialogTest, FormWizardTakesTheEditedNamesAsItCloses) {
    CDlgFormWizard dialog({"NAME", "ADDRESS", "CITY"});
    dialog.show();
    QTreeWidget* list = GetDlgItem<QTreeWidget>(&dialog, IDC_FIELD_NAMES);
    ASSERT_EQ(list, dialog.FieldList());
    // Only the tree's text changes here; m_fieldNames is read back only when the dialog is
    // accepted.
    list->topLevelItem(1)->setText(0, "STREET");
    EXPECT_EQ(dialog.m_fieldNames[1], "ADDRESS") << "nothing taken before the end";
    // A count larger than the names held reads no further than they go; a missing row reads empty.
    dialog.m_fieldCount = 5;
    // Removing the third row leaves index 2 without a row, which is read as an empty name.
    delete list->takeTopLevelItem(2);
    dialog.accept();
    EXPECT_EQ(dialog.m_fieldNames, (std::vector<std::string>{"NAME", "STREET", ""}));
}

TEST_F(DialogTest, TableWindowLiesOverItsPlaceholder) {
    CDlgTableWizard dialog;
    CWndTable* table = dialog.Table();
    ASSERT_TRUE(table);
    EXPECT_EQ(GetDlgItem<CWndTable>(&dialog, IDC_TABLE_WINDOW), table);
    EXPECT_EQ(table->m_pDialog, &dialog);
    EXPECT_TRUE(table->geometry().isEmpty()) << "made with an empty rectangle";
    dialog.show();
    // Pending events are processed so that the table's placement over the placeholder has happened
    // before the geometry is compared.
    QApplication::processEvents();
    QWidget* placeholder = GetDlgItem(&dialog, IDC_TABLE_PLACEHOLDER);
    ASSERT_TRUE(placeholder);
    EXPECT_FALSE(placeholder->isVisible());
    // The placeholder's origin is mapped into dialog coordinates, so the table must cover exactly
    // the rectangle the hidden placeholder had.
    EXPECT_EQ(table->geometry(), QRect(placeholder->mapTo(&dialog, QPoint(0, 0)), placeholder->size()));
    EXPECT_GE(table->width(), 640);
}

} // namespace
