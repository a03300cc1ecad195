// Configure Options and the older options dialog as a user drives them, offscreen: which pages exist and
// which shows first, checks that refuse a value and apply nothing, the colour list, schemes, the Font page,
// Help, and what reaches the settings and the profile after OK and Cancel.
#include "color_pages.h"
#include "dlg_config_all.h"
#include "engine.h"
#include "font_page.h"
#include "gui_colordialog.h"
#include "gui_convert.h"
#include "gui_font.h"
#include "gui_help.h"
#include "gui_messagebox.h"
#include "option_pages.h"
#include "profile.h"
#include "settings_store.h"
#include "temp_profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The host the dialogs talk to: it hands out its own settings and screen font, and appends a tag
// to calls for each apply hook, so a test can check which hooks ran and in what order as one
// string, for example "font;repaint;cande;".
class RecordingHost : public COptionsHost {
  public:
    // Returns app by reference, so whatever the dialog writes on OK lands in app, where the tests
    // read it back.
    CVardaAppSettings& Settings() override { return app; }
    // Returns font by value, so tests set its fields before Open and compare applied against it
    // afterwards.
    LOGFONT ScreenLogFont() const override { return font; }
    // Keeps the font it was given in applied, so a test can check the exact face, height, width
    // and weight that OK produced.
    void ApplyScreenFont(const LOGFONT& f) override {
        calls += "font;";
        applied = f;
    }
    void ApplyCandeEditing() override { calls += "cande;"; }
    void RepaintActiveSession() override { calls += "repaint;"; }
    CVardaAppSettings app;
    // Both fonts start zeroed; SetUp then fills font with a Courier, fixed-pitch face of height 0.
    LOGFONT font{};
    LOGFONT applied{};
    // Empty when no apply hook has run, which is how the tests see that a refusal or Cancel
    // applied nothing.
    std::string calls;
};

// Each test gets fresh settings, a temporary profile, default colours and loaded schemes, and
// saved copies of the globals the dialogs change. Message boxes are caught, not shown.
class ConfigDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        // Points the program's profile at the temporary file, so every write the dialogs make goes
        // there and Value reads the same file.
        SetAppProfileName(m_profile.Path());
        CVardaAppSettings& app = host.app;
        // Fills the attribute, status, secure, select, active and uninitialised colours with their
        // defaults; later tests rely on attribute 0's foreground starting at 0x000000.
        SetDefaultColors(app.m_attrFore, app.m_attrBack, &app.m_statusFore, &app.m_statusBack,
                         &app.m_secureColor, &app.m_selectFore, &app.m_selectBack, &app.m_activeFore,
                         &app.m_activeBack, &app.m_uninitColor);
        // The tests below count six schemes after this: Save As Scheme to a new name makes a
        // seventh, and a name already in the list keeps the count at six.
        LoadColorSchemes(app);
        // Height 0 with a fixed-pitch Courier face is the screen font each dialog starts from
        // unless a test sets other fields before Open.
        host.font.lfHeight = 0;
        host.font.lfPitchAndFamily = FIXED_PITCH;
        SetFaceName(&host.font, "Courier");
        // The index order here (CANDE editing, rows, debug level, delimiters) is the order
        // TearDown restores them in.
        saved = {g_doCandeEditing, g_screenRows, g_debugLevel, g_useAlternateDelimiters};
        // 24 rows and CANDE editing off are the baseline that refusal tests check stays unchanged.
        g_screenRows = 24;
        g_doCandeEditing = 0;
        // The hook answers every box with IDOK at once, so a modal message never blocks the test;
        // it records the text and which page was current when the box appeared.
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call.text.toStdString());
            // The guard covers boxes raised with no dialog open, for example while the older
            // options dialog runs.
            if (dialog && dialog->m_pCurrentPage) pageAtMessage = dialog->m_pCurrentPage->m_dialogId;
            return IDOK;
        });
    }
    // The dialog is destroyed first, while the hooks still point at this fixture; the message
    // hook's guard then sees a null dialog.
    void TearDown() override {
        dialog.reset();
        SetMessageBoxHook(nullptr);
        SetChooseColorHook(nullptr);
        SetHelpOpenHook(nullptr);
        CDlgColorSchemeName::SetRunner(nullptr);
        CDlgTovOpt::SetRunner(nullptr);
        SetAppProfileName("");
        // Restores each global from the slot SetUp stored it in, so one test's values never leak
        // into the next.
        g_doCandeEditing = saved[0];
        g_screenRows = saved[1];
        g_debugLevel = saved[2];
        g_useAlternateDelimiters = saved[3];
    }
    // Replaces any dialog already open, destroying the old one, so a test may call this twice; the
    // dialog is shown so visibility checks mean what a user would see.
    CDlgConfigAll* Open() {
        dialog = std::make_unique<CDlgConfigAll>(&host);
        EXPECT_TRUE(dialog->Initialize());
        dialog->show();
        return dialog.get();
    }
    // 0 means no page is current, which is what the case with only the root page expects just
    // after opening.
    int Current() const { return dialog->m_pCurrentPage ? dialog->m_pCurrentPage->m_dialogId : 0; }
    // Linear search over the dialog's pages; null when no page has that id, as after RemovePage.
    TVisualStackedPageInfo* Page(int id) const {
        for (TVisualStackedPageInfo* info : dialog->Pages())
            if (info->m_dialogId == id) return info;
        return nullptr;
    }
    // Selects the page's tree item the way the program would, so the dialog's own handling of a
    // tree change decides whether the page really switches or is refused.
    void Choose(int id) { dialog->m_wndTree->setCurrentItem(dialog->ItemOf(Page(id))); }
    std::string Value(const char* section, const char* key) const {
        char buffer[4096];
        GetPrivateProfileStringA(section, key, "<none>", buffer, sizeof buffer, m_profile.Path().c_str());
        return buffer;
    }
    // Walks the tree in pre-order, children included, so nested pages come out flat in display
    // order, for example "Emulation Options" then "Unisys T27".
    QStringList TreeTexts() const {
        QStringList texts;
        for (QTreeWidgetItemIterator it(dialog->m_wndTree); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }

    // Members are destroyed in reverse order, so dialog goes before host, whose address it holds,
    // and host goes before the profile.
    TempProfile m_profile;
    RecordingHost host;
    std::unique_ptr<CDlgConfigAll> dialog;
    std::vector<std::string> boxes;
    int pageAtMessage = 0;
    std::vector<int> saved;
};

// Each disable flag removes one page from the tree; in these cases the page shown first is the
// last one left in the tree, and with only the root left no page is current.
TEST_F(ConfigDialog, SwitchesChooseThePagesAndTheFirstShown) {
    // Unused slots in off stay null through aggregate initialisation; first is the page id
    // expected current after opening, or 0 for none.
    struct Case {
        int CVardaAppSettings::*off[5];
        QStringList items;
        int first;
    };
    using A = CVardaAppSettings;
    const QStringList all = {"Emulation Options", "Unisys T27",   "Font", "Colors",
                             "Color Schemes",     "Miscellaneous"};
    // Traced: with Miscellaneous disabled the last page left is Color Schemes, and that is the one
    // expected in front.
    const Case cases[] = {
        {{}, all, CDlgConfigEmulationMisc::IDD},
        {{&A::m_disableMiscConfig},
         {"Emulation Options", "Unisys T27", "Font", "Colors", "Color Schemes"},
         CDlgConfigColorSchemes::IDD},
        {{&A::m_disableT27Config, &A::m_disableColorsConfig},
         {"Emulation Options", "Font", "Color Schemes", "Miscellaneous"},
         CDlgConfigEmulationMisc::IDD},
        {{&A::m_disableT27Config, &A::m_disableFontConfig, &A::m_disableColorsConfig,
          &A::m_disableColorSchemesConfig, &A::m_disableMiscConfig},
         {"Emulation Options"},
         0},
    };
    for (const Case& c : cases) {
        // The host outlives the loop, so all five flags are cleared before each case sets its own.
        host.app.m_disableT27Config = host.app.m_disableFontConfig = host.app.m_disableColorsConfig =
            host.app.m_disableColorSchemesConfig = host.app.m_disableMiscConfig = 0;
        // Null slots mean fewer than five pages are disabled in that case.
        for (int CVardaAppSettings::*member : c.off)
            if (member) host.app.*member = 1;
        Open();
        EXPECT_EQ(TreeTexts(), c.items);
        EXPECT_EQ(Current(), c.first);
        int visible = 0;
        // Every page is created up front, shown or not, yet at most one is visible at a time.
        for (TVisualStackedPageInfo* info : dialog->Pages()) {
            EXPECT_TRUE(info->m_created);
            visible += info->m_pPage->isVisible();
        }
        EXPECT_EQ(visible, c.first ? 1 : 0) << "one page at a time";
        // The T27 and Colors page pointers exist exactly when those pages are enabled.
        EXPECT_EQ(dialog->m_pT27Page != nullptr, !host.app.m_disableT27Config);
        EXPECT_EQ(dialog->m_pColorsPage != nullptr, !host.app.m_disableColorsConfig);
        // With only the root page, nothing is current at first, but picking the root item still
        // shows it.
        if (!c.first) {
            Choose(CDlgConfigNull::IDD);
            EXPECT_EQ(Current(), CDlgConfigNull::IDD) << "the root page shows when picked";
        }
    }
}

// Pages load their controls from the globals and settings as they stand at Initialize, so the
// values are set before Open.
TEST_F(ConfigDialog, PagesShowTheSettingsAndTitles) {
    g_screenRows = 27;
    g_doCandeEditing = 1;
    g_debugLevel = 4;
    host.app.m_uppercaseInput = 1;
    Open();
    auto* rows = dialog->m_pT27Page->ControlAs<QLineEdit>(CDlgConfigT27::IDC_SCREEN_ROWS);
    EXPECT_EQ(rows->text(), "27");
    EXPECT_TRUE(dialog->m_pT27Page->ControlAs<QCheckBox>(CDlgConfigT27::IDC_CANDE_EDITING)->isChecked());
    EXPECT_EQ(dialog->m_pMiscPage->ControlAs<QLineEdit>(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL)->text(),
              "4");
    EXPECT_TRUE(
        dialog->m_pMiscPage->ControlAs<QCheckBox>(CDlgConfigEmulationMisc::IDC_UPPERCASE_INPUT)->isChecked());
    auto* title = dialog->m_pT27Page->ControlAs<QLabel>(TVisualStackedPage::IDC_TITLE);
    EXPECT_EQ(title->text(), "Unisys T27 Options");
    EXPECT_EQ(title->font().weight(), QFont::DemiBold) << "the title font";
    // The first child of the first top-level item must carry an icon in the tree.
    EXPECT_FALSE(dialog->m_wndTree->topLevelItem(0)->child(0)->icon(0).isNull()) << "tree images";
    // The row count edit takes digits only.
    rows->clear();
    // The edit drops the letter and the minus sign as typed, so "3a-5" leaves "35".
    QTest::keyClicks(rows, "3a-5");
    EXPECT_EQ(rows->text(), "35");
}

// 41 is one above the T27 page's limit of 40.
TEST_F(ConfigDialog, OutOfRangeRowsRefusedAndNothingApplied) {
    Open();
    Choose(CDlgConfigT27::IDD);
    auto* rows = dialog->m_pT27Page->ControlAs<QLineEdit>(CDlgConfigT27::IDC_SCREEN_ROWS);
    rows->setText("41");
    dialog->m_pT27Page->ControlAs<QCheckBox>(CDlgConfigT27::IDC_CANDE_EDITING)->setChecked(true);
    // OK checks every page before anything is applied.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // Exactly one box, with the range text the page uses.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter an integer between 20 and 40."}));
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    // A result of 0 is neither Accepted nor Rejected: the dialog has not closed.
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(host.calls, "");
    EXPECT_EQ(g_screenRows, 24);
    EXPECT_EQ(g_doCandeEditing, 0);
    // A refused OK writes nothing, so the profile file is not even created.
    EXPECT_FALSE(m_profile.Exists()) << "nothing saved";
    EXPECT_EQ(rows->selectedText(), "41") << "the refused text is selected for typing over";

    // 40 is the upper bound and is accepted; the CANDE box ticked earlier is applied along with
    // it.
    rows->setText("40");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(g_screenRows, 40);
    EXPECT_EQ(g_doCandeEditing, 1);
    EXPECT_EQ(Value("Settings", "ScreenRows"), "40");
    // OK applies the screen font, repaints, then applies CANDE editing, and in that order, even
    // though the Font page was never visited.
    EXPECT_EQ(host.calls, "font;repaint;cande;");
}

// The rows check fails on a page that is not in front; the dialog brings that page forward before
// its message is shown.
TEST_F(ConfigDialog, FailureOnAHiddenPageShowsThatPage) {
    Open();
    ASSERT_EQ(Current(), CDlgConfigEmulationMisc::IDD);
    // A value the page was loaded with (a hand-edited profile) fails too.
    dialog->m_pT27Page->ControlAs<QLineEdit>(CDlgConfigT27::IDC_SCREEN_ROWS)->setText("19");
    // 7 is within 0 to 9 for the debug level, yet it is not applied, because OK applies nothing
    // while any page fails.
    dialog->m_pMiscPage->ControlAs<QLineEdit>(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL)->setText("7");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter an integer between 20 and 40."}));
    // The hook records the current page at the moment the box is raised, so this proves the switch
    // happens before the message and not after.
    EXPECT_EQ(pageAtMessage, CDlgConfigT27::IDD) << "the page is in front when its message shows";
    EXPECT_EQ(Current(), CDlgConfigT27::IDD);
    EXPECT_TRUE(dialog->m_pT27Page->isVisible());
    EXPECT_FALSE(dialog->m_pMiscPage->isVisible());
    EXPECT_EQ(dialog->m_wndTree->currentItem()->text(0), "Unisys T27");
    EXPECT_NE(g_debugLevel, 7) << "nothing applied";
    EXPECT_EQ(host.calls, "");
}

// Leaving a page checks its values; the tree change is refused and the page stays in front until
// they pass.
TEST_F(ConfigDialog, APageIsLeftOnlyWithValidValues) {
    Open();
    Choose(CDlgConfigEmulationMisc::IDD);
    // 12 is above the debug level's limit of 9.
    dialog->m_pMiscPage->ControlAs<QLineEdit>(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL)->setText("12");
    Choose(CDlgConfigFont::IDD);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter an integer between 0 and 9."}));
    EXPECT_EQ(Current(), CDlgConfigEmulationMisc::IDD);
    EXPECT_EQ(dialog->m_wndTree->currentItem()->text(0), "Miscellaneous");
    dialog->m_pMiscPage->ControlAs<QLineEdit>(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL)->setText("9");
    // With 9, the upper bound, the switch goes through and no second box is raised.
    Choose(CDlgConfigFont::IDD);
    EXPECT_EQ(Current(), CDlgConfigFont::IDD);
    EXPECT_EQ(boxes.size(), 1u);
}

// The same refusal as above, but reached by a real mouse click, where the tree has already moved
// its highlight before the dialog refuses.
TEST_F(ConfigDialog, RefusedPageChangeByMouseKeepsTheTreeOnTheShownPage) {
    Open();
    Choose(CDlgConfigEmulationMisc::IDD);
    dialog->m_pMiscPage->ControlAs<QLineEdit>(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL)->setText("12");
    QTreeWidget* tree = dialog->m_wndTree;
    QTreeWidgetItem* font = dialog->ItemOf(Page(CDlgConfigFont::IDD));
    // visualItemRect gives viewport coordinates, so the click is sent to the viewport at the
    // centre of the Font row.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(font).center());
    // Lets anything the dialog queues in response to the click run before the checks.
    QApplication::processEvents();
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter an integer between 0 and 9."}));
    EXPECT_EQ(Current(), CDlgConfigEmulationMisc::IDD);
    EXPECT_EQ(tree->currentItem()->text(0), "Miscellaneous");
    // The current item and the selected items are separate in a tree widget, so both are checked.
    QStringList selected;
    for (QTreeWidgetItem* item : tree->selectedItems())
        selected << item->text(0);
    EXPECT_EQ(selected, QStringList{"Miscellaneous"}) << "the highlight stays with the page shown";
}

// Cancel drops page edits, but a scheme saved with Save As Scheme is written to the profile at
// once and stays.
TEST_F(ConfigDialog, CancelAppliesNothingButKeepsSavedSchemes) {
    Open();
    dialog->m_pT27Page->ControlAs<QCheckBox>(CDlgConfigT27::IDC_CANDE_EDITING)->setChecked(true);
    dialog->m_pMiscPage->ControlAs<QCheckBox>(CDlgConfigEmulationMisc::IDC_UPPERCASE_INPUT)
        ->setChecked(false);
    // The runner stands in for the name dialog's modal loop: it types a name, accepts, and returns
    // the result the dialog then acts on.
    CDlgColorSchemeName::SetRunner([](CDlgColorSchemeName* named) {
        QTest::keyClicks(named->NameEdit(), "Mine");
        named->accept();
        return named->result();
    });
    QTest::mouseClick(dialog->m_pColorsPage->ControlAs<QPushButton>(DlgAttrs::IDC_SAVE_AS_SCHEME),
                      Qt::LeftButton);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(host.calls, "");
    EXPECT_EQ(g_doCandeEditing, 0);
    EXPECT_EQ(host.app.m_uppercaseInput, 1);
    // Cancel writes no settings at all, so the key is missing, not "0".
    EXPECT_EQ(Value("Settings", "DoCandeEditing"), "<none>");
    // Six loaded schemes plus "Mine" make seven; keys count from 1, so the new scheme is
    // ColorScheme7 and its entry starts with the name followed by a bar.
    EXPECT_EQ(Value("ColorSchemes", "NumColorSchemes"), "7") << "the saved scheme stays";
    EXPECT_EQ(Value("ColorSchemes", "ColorScheme7").substr(0, 5), "Mine|");
}

// The pixel at the centre of a row's box: black under a cross, white without.
QRgb BoxCentre(const QImage& image, QListWidget* list, int row) {
    // The box is drawn inset 2 pixels with a side of the row height less 4; for a row 20 pixels
    // high the centre is 10 pixels right of and below the row's corner.
    QRect item = list->visualItemRect(list->item(row));
    int h = item.height() - 4;
    return image.pixel(item.left() + 2 + h / 2, item.top() + 2 + h / 2);
}

// A plain click toggles a row's selection, and Set Foreground gives the chosen colour to every
// selected row and to none of the others.
TEST_F(ConfigDialog, SetForegroundRecoloursTheSelectedRows) {
    Open();
    Choose(DlgAttrs::IDD);
    CColorListBox* list = dialog->m_pColorsPage->m_wndColorList;
    // 36 rows; row 24's name carries a trailing space.
    ASSERT_EQ(list->count(), 36);
    EXPECT_EQ(list->item(24)->text(), "Bright Field ");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    // Row 33 is scrolled into view first, since a click at a row outside the viewport would miss
    // it.
    list->scrollToItem(list->item(33));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(33)).center());
    EXPECT_EQ(list->SelectedRows(), (std::vector<int>{1, 33})) << "a click toggles a row";
    int asked = 0;
    // COLORREF keeps red in the low byte, so 0x0000FF is pure red, which the pixel search below
    // looks for.
    SetChooseColorHook([&](COLORREF* color) {
        ++asked;
        EXPECT_EQ(*color, 0x000000u) << "the chooser starts at black";
        *color = 0x0000FF;
        return true;
    });
    // A full copy of the rows, to compare every row against after the change.
    const ColorRows before = list->m_rows;
    QTest::mouseClick(dialog->m_pColorsPage->ControlAs<QPushButton>(DlgAttrs::IDC_SET_FOREGROUND),
                      Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    // Only rows 1 and 33 change foreground; no background changes.
    for (int i = 0; i < SCHEME_ROWS; ++i) {
        EXPECT_EQ(list->m_rows.fore[i], (i == 1 || i == 33) ? 0x0000FFu : before.fore[i]) << i;
        EXPECT_EQ(list->m_rows.back[i], before.back[i]) << i;
    }
    // What the user sees: a crossed box on a selected row, and its name in the new colour.
    list->scrollToItem(list->item(0));
    QImage image = list->viewport()->grab().toImage();
    // The mask drops the alpha byte before comparing.
    EXPECT_EQ(BoxCentre(image, list, 1) & 0xFFFFFF, 0x000000u) << "crossed";
    EXPECT_EQ(BoxCentre(image, list, 0) & 0xFFFFFF, 0xFFFFFFu) << "not crossed";
    QRect row = list->visualItemRect(list->item(1));
    bool red = false;
    // Starts one row height from the left, past the box, and stops at the first strongly red
    // pixel.
    for (int x = row.left() + row.height(); x < row.right() && !red; ++x)
        for (int y = row.top(); y <= row.bottom() && !red; ++y) {
            QColor c = QColor::fromRgb(image.pixel(x, y));
            red = c.red() > 200 && c.green() < 100 && c.blue() < 100;
        }
    EXPECT_TRUE(red) << "Reverse drawn in the new colour";

    // Cancel in the chooser changes nothing.
    SetChooseColorHook([](COLORREF*) { return false; });
    QTest::mouseClick(dialog->m_pColorsPage->ControlAs<QPushButton>(DlgAttrs::IDC_SET_BACKGROUND),
                      Qt::LeftButton);
    EXPECT_EQ(list->m_rows.back[1], before.back[1]);

    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // Row 1 maps to attribute 1's foreground and row 33 to the select foreground; attribute 0
    // keeps its default.
    EXPECT_EQ(host.app.m_attrFore[1], 0x0000FFu);
    EXPECT_EQ(host.app.m_selectFore, 0x0000FFu);
    EXPECT_EQ(host.app.m_attrFore[0], 0x000000u);
    // Each colour is written as six lower-case hex digits followed by a comma; the first field is
    // the new select foreground.
    EXPECT_EQ(Value("Settings", "ColorSelect"), "0000ff,8000ff,");
}

// The dark pixels of a region, cut to their bounding box: where the text sits does not matter.
QImage Ink(const QImage& image, const QRect& area) {
    // A null rectangle united with a 1-pixel one gives that pixel, so the box grows from the first
    // dark pixel found; gray below 160 counts as ink.
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    // Cropping to the ink makes the comparison ignore where the text sits, and the format
    // conversion makes grabbed and painted images comparable.
    return image.copy(ink).convertToFormat(QImage::Format_RGB32);
}

// A row's name as the list font draws it, black on white, on its own.
QImage NameDrawn(const QString& name, QSize size, bool italic) {
    // Drawn left-aligned and vertically centred with the list's own font, on the same size as the
    // name area, and reduced to its ink like the grab.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(ListFont(italic).Font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.end();
    return Ink(image, image.rect());
}

// A selected row's name is drawn in the italic list font, and upright again once it is deselected.
TEST_F(ConfigDialog, SelectedRowsDrawnInItalics) {
    Open();
    Choose(DlgAttrs::IDD);
    CColorListBox* list = dialog->m_pColorsPage->m_wndColorList;
    const int r = 1;
    // Black on white so the row's name passes Ink's dark threshold, as the reference drawings do.
    list->m_rows.fore[r] = 0x000000;
    list->m_rows.back[r] = 0xFFFFFF;
    list->scrollToItem(list->item(0));
    const QRect row = list->visualItemRect(list->item(r));
    // Right of the box: the name only.
    const QRect nameArea(row.left() + row.height(), row.top(), row.width() - row.height(), row.height());
    const QString name = list->item(r)->text();
    const QImage upright = NameDrawn(name, nameArea.size(), false);
    const QImage italic = NameDrawn(name, nameArea.size(), true);
    ASSERT_FALSE(upright.isNull());
    // If the two fonts drew alike, the loop below could not tell selected from not selected.
    ASSERT_NE(upright, italic) << "the italic list font looks different";

    // Ends deselected again, to check the italic does not stick.
    for (bool selected : {false, true, false}) {
        list->item(r)->setSelected(selected);
        const QImage drawn = Ink(list->viewport()->grab().toImage(), nameArea);
        EXPECT_EQ(drawn, selected ? italic : upright) << (selected ? "selected" : "not selected");
    }
}

TEST_F(ConfigDialog, ResetToDefaultsThenOkGivesTheDefaultColours) {
    // Non-default values, so the reset visibly changes them.
    host.app.m_secureColor = 0x00FF00;
    host.app.m_attrFore[0] = 0x123456;
    Open();
    QTest::mouseClick(dialog->m_pColorsPage->ControlAs<QPushButton>(DlgAttrs::IDC_RESET_DEFAULTS),
                      Qt::LeftButton);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    // Reset fills the Colors page's rows with the defaults, and OK applies them: the secure colour
    // default is 0x0000FF.
    EXPECT_EQ(host.app.m_secureColor, 0x0000FFu);
    EXPECT_EQ(host.app.m_attrFore[0], 0x000000u);
    EXPECT_EQ(Value("Settings", "ColorSecure"), "0000ff,");
    // The first two foregrounds, each written as "000000,".
    EXPECT_EQ(Value("Settings", "ColorForegd").substr(0, 14), "000000,000000,");
}

TEST_F(ConfigDialog, SaveAsSchemeReplacesInPlaceAndRefusesBars) {
    Open();
    CDlgColorSchemeName::SetRunner([](CDlgColorSchemeName* named) {
        // The bar is refused as typed, leaving "standard", which names the first scheme in the
        // list; it is replaced in place, so the count stays six and slot 0 holds the name as
        // typed.
        QTest::keyClicks(named->NameEdit(), "stan|dard");
        EXPECT_EQ(named->NameEdit()->text(), "standard") << "the bar is not taken";
        named->accept();
        return named->result();
    });
    QTest::mouseClick(dialog->m_pColorsPage->ControlAs<QPushButton>(DlgAttrs::IDC_SAVE_AS_SCHEME),
                      Qt::LeftButton);
    ASSERT_EQ(host.app.m_colorSchemes.size(), 6u);
    EXPECT_STREQ(host.app.m_colorSchemes[0].name, "standard");
    // Slot 0 is stored under key ColorScheme1.
    EXPECT_EQ(Value("ColorSchemes", "ColorScheme1").substr(0, 9), "standard|");

    // The Color Schemes page lists it when shown next.
    Choose(CDlgConfigColorSchemes::IDD);
    auto* combo = dialog->m_pSchemesPage->ControlAs<QComboBox>(CDlgConfigColorSchemes::IDC_SCHEME_LIST);
    EXPECT_EQ(combo->itemText(0), "standard");
    EXPECT_EQ(combo->count(), 6);

    // A cancelled name saves nothing.
    CDlgColorSchemeName::SetRunner([](CDlgColorSchemeName* named) {
        QTest::keyClicks(named->NameEdit(), "Other");
        named->reject();
        return named->result();
    });
    QTest::mouseClick(dialog->m_pColorsPage->ControlAs<QPushButton>(DlgAttrs::IDC_SAVE_AS_SCHEME),
                      Qt::LeftButton);
    EXPECT_EQ(host.app.m_colorSchemes.size(), 6u);
}

TEST_F(ConfigDialog, SaveAsSchemeIntoAFullListSaysItIsNotSaved) {
    // Fills from the current count up to the limit with names like "Kept 6", so slot 100 holds
    // "Kept 100".
    for (int i = static_cast<int>(host.app.m_colorSchemes.size()); i < MAX_STORED_COLOR_SCHEMES; ++i) {
        struct_color_scheme scheme{};
        std::snprintf(scheme.name, sizeof scheme.name, "Kept %d", i);
        ASSERT_TRUE(host.app.m_colorSchemes.AddOrReplaceColorScheme(scheme));
    }
    // Writes the full list to the profile, so its NumColorSchemes reads the limit.
    SaveColorSchemes(host.app);
    Open();
    // Captured by reference, so changing typed later changes what the next run of the runner
    // types.
    std::string typed = "One too many";
    CDlgColorSchemeName::SetRunner([&typed](CDlgColorSchemeName* named) {
        QTest::keyClicks(named->NameEdit(), QString::fromStdString(typed));
        named->accept();
        return named->result();
    });
    auto* button = dialog->m_pColorsPage->ControlAs<QPushButton>(DlgAttrs::IDC_SAVE_AS_SCHEME);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    // A new name into a full list is refused with the message built from that name, and neither
    // the list nor the profile changes.
    EXPECT_EQ(boxes[0], SchemeListFullMessage(typed));
    EXPECT_EQ(host.app.m_colorSchemes.size(), static_cast<size_t>(MAX_STORED_COLOR_SCHEMES));
    EXPECT_EQ(Value("ColorSchemes", "NumColorSchemes"), std::to_string(MAX_STORED_COLOR_SCHEMES));

    // The name of a scheme in the list replaces it, without a word.
    typed = "kept 100";
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Value("ColorSchemes", "ColorScheme101").substr(0, 9), "kept 100|");

    Choose(CDlgConfigColorSchemes::IDD);
    auto* combo = dialog->m_pSchemesPage->ControlAs<QComboBox>(CDlgConfigColorSchemes::IDC_SCHEME_LIST);
    EXPECT_EQ(combo->count(), MAX_STORED_COLOR_SCHEMES);
    EXPECT_EQ(combo->findText("One too many"), -1);
    EXPECT_EQ(combo->itemText(100), "kept 100");
}

// Use This Scheme copies the scheme into the Colors page and writes LastScheme at once; the host's
// colours change only on OK.
TEST_F(ConfigDialog, UseThisSchemeThenOkPaintsItsColours) {
    Open();
    Choose(CDlgConfigColorSchemes::IDD);
    auto* combo = dialog->m_pSchemesPage->ControlAs<QComboBox>(CDlgConfigColorSchemes::IDC_SCHEME_LIST);
    ASSERT_EQ(combo->count(), 6);
    // With no LastScheme in the profile the list starts at its first entry.
    EXPECT_EQ(combo->currentIndex(), 0) << "no current scheme: the first";
    combo->setCurrentIndex(combo->findText("City Night"));
    // The preview shows the scheme: the Normal sample is cyan on black.
    CWndSchemePreview* preview = dialog->m_pSchemesPage->m_wndPreview;
    EXPECT_EQ(preview->m_scheme.fg[0], 0xFFFF00u);
    QImage shot = preview->grab().toImage();
    int grey = 0;
    // Counts pure 0x808080 pixels in the preview; over 100 means the grey backgrounds were
    // painted.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            grey += (shot.pixel(x, y) & 0xFFFFFF) == 0x808080;
    EXPECT_GT(grey, 100) << "the Field and Current Field samples on City Night's grey";

    // Picking a scheme in the list changes nothing outside the page.
    EXPECT_EQ(host.app.m_attrFore[0], 0x000000u);

    QTest::mouseClick(dialog->m_pSchemesPage->ControlAs<QPushButton>(CDlgConfigColorSchemes::IDC_USE_SCHEME),
                      Qt::LeftButton);
    // The Colors page's row 0 now holds the scheme's Normal foreground.
    EXPECT_EQ(dialog->m_pColorsPage->m_wndColorList->m_rows.fore[0], 0xFFFF00u);
    EXPECT_EQ(Value("ColorSchemes", "LastScheme"), "City Night") << "written at once";
    EXPECT_EQ(host.app.m_attrFore[0], 0x000000u) << "the screens wait for OK";
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(host.app.m_attrFore[0], 0xFFFF00u);
    EXPECT_EQ(host.app.m_attrBack[0], 0x000000u);

    // Shown again, the list selects the current scheme.
    Open();
    Choose(CDlgConfigColorSchemes::IDD);
    combo = dialog->m_pSchemesPage->ControlAs<QComboBox>(CDlgConfigColorSchemes::IDC_SCHEME_LIST);
    EXPECT_EQ(combo->currentText(), "City Night");
}

// With the Colors page disabled, Use writes only the scheme's name; OK has no rows to apply, so no
// colours change and ColorForegd is never written.
TEST_F(ConfigDialog, UseSchemeWithoutColorsPageKeepsOnlyTheName) {
    host.app.m_disableColorsConfig = 1;
    Open();
    Choose(CDlgConfigColorSchemes::IDD);
    auto* combo = dialog->m_pSchemesPage->ControlAs<QComboBox>(CDlgConfigColorSchemes::IDC_SCHEME_LIST);
    combo->setCurrentIndex(combo->findText("Army"));
    QTest::mouseClick(dialog->m_pSchemesPage->ControlAs<QPushButton>(CDlgConfigColorSchemes::IDC_USE_SCHEME),
                      Qt::LeftButton);
    EXPECT_EQ(Value("ColorSchemes", "LastScheme"), "Army");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(host.app.m_attrFore[0], 0x000000u) << "no Colors page, no colours";
    EXPECT_EQ(Value("Settings", "ColorForegd"), "<none>");
}

TEST_F(ConfigDialog, HelpOpensTheShownPagesSection) {
    // A real temporary file gives the help setting a file that exists; only the URL's fragment is
    // recorded.
    QTemporaryFile page;
    ASSERT_TRUE(page.open());
    SetHelpFile(page.fileName());
    std::vector<QString> opened;
    // The hook records what would be opened and reports success, so no browser starts.
    SetHelpOpenHook([&](const QUrl& url) {
        opened.push_back(url.fragment());
        return true;
    });
    Open();
    Choose(CDlgConfigT27::IDD);
    QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
    Choose(DlgAttrs::IDD);
    QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
    // Each page opens its own anchor: "context-195" for the T27 page and "context-139" for the
    // Colors page.
    EXPECT_EQ(opened, (std::vector<QString>{"context-195", "context-139"}));
    EXPECT_TRUE(boxes.empty());
    // With no help file, Help shows a message and the hook is never called.
    SetHelpFile(QString());
    QTest::mouseClick(dialog->HelpButton(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Unable to open the help page."}));
}

TEST_F(ConfigDialog, HelpPageHasASectionForEveryContext) {
    // QVAUTH_HELP_PAGE names the help page on disk; each context a page can ask for must have a
    // matching id in it.
    QFile file(QStringLiteral(QVAUTH_HELP_PAGE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    for (int context : {139, 195, 196, 197, 295, 1543})
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(HelpAnchorForContext(context)))) << context;
}

// If the Font page is never shown, OK applies the host's font unchanged; once shown, OK builds the
// font from the page's controls.
TEST_F(ConfigDialog, UntouchedFontPageKeepsTheFontOrIsNotApplied) {
    // Not visited: the unchanged copy of the current font is applied.
    host.font.lfHeight = 17;
    host.font.lfWidth = 9;
    Open();
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(host.applied, host.font);

    // Visited with a face that is not installed: the face stays, the size comes from the controls.
    SetFaceName(&host.font, "No Such Face Installed");
    // Bold weight, so the check below can show the page keeps it.
    host.font.lfHeight = 16; // 12 points
    host.font.lfWeight = 700;
    Open();
    Choose(CDlgConfigFont::IDD);
    auto* faces = dialog->m_pFontPage->ControlAs<QListWidget>(CDlgConfigFont::IDC_FACE);
    // The face list holds installed fixed-pitch faces; a face not among them leaves no current
    // item.
    EXPECT_GT(faces->count(), 0) << "installed fixed-pitch faces";
    EXPECT_EQ(faces->currentItem(), nullptr);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_STREQ(host.applied.lfFaceName, "No Such Face Installed");
    // The height is recomputed from the size control through PointsToPixels, while the width drops
    // to 0 and the pitch stays fixed.
    EXPECT_EQ(host.applied.lfHeight, PointsToPixels(12, g_logPixelsY));
    EXPECT_EQ(host.applied.lfWeight, 700) << "bold stays as it was";
    EXPECT_EQ(host.applied.lfWidth, 0);
    EXPECT_EQ(host.applied.lfPitchAndFamily, FIXED_PITCH);
}

// Picking a face, a listed size, a typed size and Bold each update the page's font at once, and OK
// applies it.
TEST_F(ConfigDialog, FontPageChoosesFaceSizeAndTypedSize) {
    Open();
    Choose(CDlgConfigFont::IDD);
    CDlgConfigFont* page = dialog->m_pFontPage;
    auto* faces = page->ControlAs<QListWidget>(CDlgConfigFont::IDC_FACE);
    auto* sizes = page->ControlAs<QListWidget>(CDlgConfigFont::IDC_SIZE);
    // Only fixed-pitch faces, sorted.
    QStringList listed;
    for (int i = 0; i < faces->count(); ++i) {
        listed << faces->item(i)->text();
        // Only fixed-pitch faces are listed.
        EXPECT_TRUE(QFontDatabase::isFixedPitch(faces->item(i)->text()))
            << faces->item(i)->text().toStdString();
    }
    QStringList sorted = listed;
    sorted.sort();
    EXPECT_EQ(listed, sorted);
    ASSERT_GT(faces->count(), 0);
    const QString face = faces->item(0)->text();
    faces->setCurrentRow(0);
    // Scalable faces get the standard size list; other faces may offer their own sizes, so the
    // list is only checked for scalable ones.
    if (QFontDatabase::isScalable(face)) {
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i)
            offered << sizes->item(i)->text();
        EXPECT_EQ(offered, (QStringList{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24"}));
    }
    sizes->setCurrentItem(sizes->findItems("14", Qt::MatchExactly).value(0));
    // Choosing a size converts it at once through g_logPixelsY.
    EXPECT_EQ(page->m_logFont.lfHeight, PointsToPixels(14, g_logPixelsY));
    EXPECT_STREQ(page->m_logFont.lfFaceName, face.toLatin1().constData());
    auto* edit = page->ControlAs<QLineEdit>(CDlgConfigFont::IDC_SIZE_EDIT);
    edit->clear();
    QTest::keyClicks(edit, "13");
    // 13 is not in the list, yet typing it sets the height just the same.
    EXPECT_EQ(page->m_logFont.lfHeight, PointsToPixels(13, g_logPixelsY)) << "a size not in the list";
    page->ControlAs<QCheckBox>(CDlgConfigFont::IDC_BOLD)->click();
    EXPECT_EQ(page->m_logFont.lfWeight, 700);
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_STREQ(host.applied.lfFaceName, face.toLatin1().constData());
    EXPECT_EQ(host.applied.lfWeight, 700);
}

// A typed size survives a change of face and of Bold, and is what OK applies.
TEST_F(ConfigDialog, TypedSizeIsWhatTheSampleAndOkUse) {
    Open();
    Choose(CDlgConfigFont::IDD);
    CDlgConfigFont* page = dialog->m_pFontPage;
    auto* faces = page->ControlAs<QListWidget>(CDlgConfigFont::IDC_FACE);
    auto* sizes = page->ControlAs<QListWidget>(CDlgConfigFont::IDC_SIZE);
    auto* edit = page->ControlAs<QLineEdit>(CDlgConfigFont::IDC_SIZE_EDIT);
    // Needs a second face to switch to.
    ASSERT_GE(faces->count(), 2) << "two installed fixed-pitch faces";
    faces->setCurrentRow(0);
    sizes->setCurrentItem(sizes->findItems("10", Qt::MatchExactly).value(0));
    // Selected first so the typed 13 replaces the 10 instead of appending to it.
    edit->selectAll();
    QTest::keyClicks(edit, "13");
    EXPECT_EQ(sizes->currentItem(), nullptr) << "the list offers no 13 and marks nothing";

    // Another face, then Bold: the field still reads 13, and so do the sample and OK.
    QTest::mouseClick(faces->viewport(), Qt::LeftButton, {}, faces->visualItemRect(faces->item(1)).center());
    ASSERT_EQ(faces->currentRow(), 1);
    EXPECT_EQ(edit->text(), "13");
    EXPECT_EQ(page->m_logFont.lfHeight, PointsToPixels(13, g_logPixelsY));
    page->ControlAs<QCheckBox>(CDlgConfigFont::IDC_BOLD)->click();
    EXPECT_EQ(page->m_logFont.lfHeight, PointsToPixels(13, g_logPixelsY));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_EQ(host.applied.lfHeight, PointsToPixels(13, g_logPixelsY));
    EXPECT_STREQ(host.applied.lfFaceName, faces->item(1)->text().toLatin1().constData());
    EXPECT_EQ(host.applied.lfWeight, 700);
}

// Removing a page destroys its widget and drops it from the dialog's list; RemoveAllPages empties
// the list.
TEST_F(ConfigDialog, RemovingPagesDeactivatesAndDestroysThem) {
    Open();
    // QPointer turns null when the page widget is destroyed, which is how the test sees the
    // deletion.
    QPointer<TVisualStackedPage> misc = dialog->m_pMiscPage;
    TVisualStackedPageInfo* info = Page(CDlgConfigEmulationMisc::IDD);
    // The current page is cleared first, so the page removed is not the current one.
    dialog->m_pCurrentPage = nullptr;
    dialog->RemovePage(info);
    EXPECT_TRUE(misc.isNull());
    EXPECT_EQ(Page(CDlgConfigEmulationMisc::IDD), nullptr);
    // Six pages less the one removed.
    EXPECT_EQ(dialog->Pages().size(), 5u);
    dialog->RemoveAllPages();
    EXPECT_TRUE(dialog->Pages().empty());
}

// The older dialog refuses debug level 10 with the same range message and stays open; with 0 it
// applies the level, the CANDE flag and only the CANDE hook.
TEST_F(ConfigDialog, OlderDialogRefusesDebugTenAndAppliesZero) {
    g_debugLevel = 1;
    int shown = 0;
    // The runner drives the dialog: it checks the loaded level, tries 10, then tries 0 with Don't
    // Send Back CANDE ticked, and returns the final result.
    CDlgTovOpt::SetRunner([&](CDlgTovOpt* tov) {
        ++shown;
        auto* debug = qobject_cast<QLineEdit*>(tov->Control(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL));
        EXPECT_EQ(debug->text(), "1");
        debug->setText("10");
        QTest::mouseClick(qobject_cast<QPushButton*>(tov->Control(CDlgTovOpt::IDC_OK)), Qt::LeftButton);
        // A result of 0 means the refused OK left the dialog open.
        EXPECT_EQ(tov->result(), 0) << "stays open";
        debug->setText("0");
        qobject_cast<QCheckBox*>(tov->Control(CDlgTovOpt::IDC_DONT_SEND_BACK_CANDE))->setChecked(true);
        QTest::mouseClick(qobject_cast<QPushButton*>(tov->Control(CDlgTovOpt::IDC_OK)), Qt::LeftButton);
        return tov->result();
    });
    RunTovOptions(host);
    // Cleared at once, because the runner refers to this test's locals.
    CDlgTovOpt::SetRunner(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Please enter an integer between 0 and 9."}));
    EXPECT_EQ(g_debugLevel, 0);
    EXPECT_EQ(Value("Settings", "Debug"), "0");
    EXPECT_EQ(Value("Settings", "DontSendBackCANDE"), "1");
    // The older dialog applies CANDE editing only; it never touches the font or repaints.
    EXPECT_EQ(host.calls, "cande;");

    // Rejected after an edit: the 5 is never applied.
    CDlgTovOpt::SetRunner([](CDlgTovOpt* tov) {
        qobject_cast<QLineEdit*>(tov->Control(CDlgConfigEmulationMisc::IDC_DEBUG_LEVEL))->setText("5");
        tov->reject();
        return tov->result();
    });
    RunTovOptions(host);
    CDlgTovOpt::SetRunner(nullptr);
    EXPECT_EQ(g_debugLevel, 0) << "Cancel changes nothing";
}

} // namespace

namespace {

// OK in either options dialog reads the translate file it names at once: the next screen shows its
// mapping, and a file name cleared again brings the built-in tables back.
TEST_F(ConfigDialog, TranslateFileReadAgainAfterOk) {
    // Kept so the global and its tables can be restored at the end.
    const std::string before = g_translateFile;
    const std::string file = m_profile.Dir() + "/custom.xlt";
    // EBCDIC "A" (0xC1) shows as "z".
    std::ofstream(file) << "[Ebc2Asc]\n0xC1 0x7A\n";
    // An empty name loads the built-in tables, where 0xC1 reads 'A'.
    LoadTranslateFile("");
    ASSERT_EQ(Ebc2Asc[0xC1], 'A');

    // Each dialog sets the file and then clears it, so each clearing case checks that the built-in
    // tables come back.
    struct Case {
        const char* dialog;
        std::string name;
        BYTE shown;
    } cases[] = {
        {"Configure Options", file, 'z'},
        {"Configure Options", "", 'A'},
        {"older options dialog", file, 'z'},
        {"older options dialog", "", 'A'},
    };
    for (const Case& c : cases) {
        // Labels any failure with the dialog and name of its case.
        SCOPED_TRACE(std::string(c.dialog) + " with \"" + c.name + "\"");
        if (std::strcmp(c.dialog, "Configure Options") == 0) {
            Open();
            Choose(CDlgConfigEmulationMisc::IDD);
            dialog->m_pMiscPage->ControlAs<QLineEdit>(CDlgConfigEmulationMisc::IDC_TRANSLATE_FILE)
                ->setText(QString::fromStdString(c.name));
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
        } else {
            // The runner captures c by reference; it is used only inside RunTovOptions during this
            // iteration and cleared right after.
            CDlgTovOpt::SetRunner([&](CDlgTovOpt* tov) {
                qobject_cast<QLineEdit*>(tov->Control(CDlgConfigEmulationMisc::IDC_TRANSLATE_FILE))
                    ->setText(QString::fromStdString(c.name));
                QTest::mouseClick(qobject_cast<QPushButton*>(tov->Control(CDlgTovOpt::IDC_OK)),
                                  Qt::LeftButton);
                return tov->result();
            });
            RunTovOptions(host);
            CDlgTovOpt::SetRunner(nullptr);
        }
        // The global, the live table and the profile must all agree after OK.
        EXPECT_EQ(std::string(g_translateFile), c.name);
        EXPECT_EQ(Ebc2Asc[0xC1], c.shown);
        EXPECT_EQ(Value("Settings", "TranslateFile"), c.name);
    }
    // g_translateFile is a fixed-size array, so the saved name is copied back and the tables
    // reloaded for the tests that follow.
    std::snprintf(g_translateFile, sizeof g_translateFile, "%s", before.c_str());
    LoadTranslateFile(g_translateFile);
}

} // namespace
