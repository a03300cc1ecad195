#include "resources.h"

#include <QFile>
#include <QString>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// Item texts by id, in order, of a menu's entries.
std::vector<std::pair<UINT, std::string>> items_of(UINT menu) {
    std::vector<std::pair<UINT, std::string>> items;
    for (const MenuEntry& e : LoadMenuResource(menu))
        if (e.kind == MenuEntry::Item) items.emplace_back(e.id, e.text);
    return items;
}

TEST(Menus, MainMenuHoldsItsEntriesInOrder) {
    const std::vector<std::pair<UINT, std::string>> expected = {
        {57600, "&New Connection...\tCtrl+N"},
        {57665, "E&xit"},
        {32934, "Configure..."},
        {32832, "Map &Unisys Keyboard..."},
        {32875, "Map IBM &3270 Keyboard..."},
        {32877, "Map IBM &5250 Keyboard..."},
        {59393, "&Status Bar"},
        {32846, "&File/Host Toolbar"},
        {32909, "&Macro Toolbar"},
        {32962, "&Large Icons"},
        {32955, "&Text Labels"},
        {32912, "Display Splash Screen"},
        {32959, "Web Link &Manager..."},
        {32958, "&Show/Hide Web Links"},
        {57667, "&Contents..."},
        {32833, "&Unisys Key Mappings..."},
        {32874, "IBM &3270 Key Mappings..."},
        {32876, "IBM &5250 Key Mappings..."},
        {57664, "&About..."},
    };
    EXPECT_EQ(items_of(IDR_MAINFRAME), expected);
}

TEST(Menus, SessionMenuAddsEditMacrosAndWindow) {
    std::vector<std::string> popups;
    for (const MenuEntry& e : LoadMenuResource(IDR_SESSIONTYPE))
        if (e.kind == MenuEntry::Popup) popups.push_back(e.text);
    EXPECT_EQ(popups,
              (std::vector<std::string>{"&File", "&Edit", "&Options", "Map &Keyboard", "&Macros", "&Play",
                                        "&View", "Web &Links", "&Window", "&Help", "Key Mappings"}));
    std::map<UINT, std::string> byId;
    for (const auto& [id, text] : items_of(IDR_SESSIONTYPE))
        byId[id] = text;
    EXPECT_EQ(byId[57602], "&Close");
    EXPECT_EQ(byId[57607], "&Print...\tCtrl+P");
    EXPECT_EQ(byId[57642], "Select &All\tCtrl+A");
    EXPECT_EQ(byId[32875], "Map &IBM &3270 Keyboard...");
    EXPECT_EQ(byId[32896], "User Macro 0&1");
    EXPECT_EQ(byId[32905], "User Macro 1&0");
    EXPECT_EQ(byId[32906], "User Macr&o 11");
    EXPECT_EQ(byId[32907], "User Mac&ro 12");
    EXPECT_EQ(byId[32911], "Set &Default Connections");
    EXPECT_EQ(byId[32912], "Display &Splash Screen");
    EXPECT_EQ(byId[57651], "&Tile");
    EXPECT_EQ(byId[57649], "&Arrange Icons");
}

TEST(Menus, PopupsAreBalanced) {
    for (UINT menu : {IDR_MAINFRAME, IDR_SESSIONTYPE}) {
        int depth = 0;
        for (const MenuEntry& e : LoadMenuResource(menu)) {
            if (e.kind == MenuEntry::Popup) ++depth;
            if (e.kind == MenuEntry::EndPopup) --depth;
            EXPECT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0) << menu;
    }
}

// The help page speaks of every menu and entry the program has, by the names the menus show.
TEST(HelpPage, NamesEveryMenuAndEntry) {
    QFile file(QStringLiteral(QVAUTH_HELP_PAGE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    const QString text = document.toPlainText().simplified();
    for (UINT menu : {IDR_MAINFRAME, IDR_SESSIONTYPE})
        for (const MenuEntry& e : LoadMenuResource(menu)) {
            if (e.kind != MenuEntry::Item && e.kind != MenuEntry::Popup) continue;
            // The twelve Play entries are named as a range.
            if (e.kind == MenuEntry::Item && e.id > ID_PLAY_MACRO_FIRST && e.id < ID_PLAY_MACRO_LAST)
                continue;
            QString name = QString::fromLatin1(e.text).section(QLatin1Char('\t'), 0, 0);
            name.remove(QLatin1Char('&'));
            if (name.endsWith(QLatin1String("..."))) name.chop(3);
            EXPECT_TRUE(text.contains(name)) << name.toStdString();
        }
}

TEST(Accelerators, MainFrameTable) {
    std::map<std::string, UINT> keys;
    for (const AcceleratorEntry& a : LoadAcceleratorResource(IDR_MAINFRAME))
        keys[a.keys] = a.id;
    EXPECT_EQ(keys, (std::map<std::string, UINT>{{"Ctrl+A", 57642},
                                                 {"Ctrl+C", 32880},
                                                 {"Ctrl+N", 57600},
                                                 {"Ctrl+O", 57601},
                                                 {"Ctrl+P", 57607},
                                                 {"Ctrl+V", 57637}}));
}

TEST(Strings, TheSpecifiedTexts) {
    const std::pair<UINT, const char*> expected[] = {
        {57344, "VESK Authoring Tool"},
        {104, "Windows sockets initialization failed."},
        {57600, "Open a new connection\nNew"},
        {32934, "Configure all options\nConfigure"},
        {32833, "Display current key mappings\nKey Mappings"},
        {32874, "Displays current key assignments for IBM 3270 emulation\nIBM 3270 key mappings"},
        {32876, "Displays current key assignments for IBM 5250 emulation\nIBM 5250 key mappings"},
        {32896, "User Macro 01\n1"},
        {32907, "User Macro 12\n12"},
        {32912, "Show or hide the initial splash screen"},
        {32777, "Choose the font used for the screens"},
        {211, "9999"},
        {205, "Col 99"},
        {204, "Row 99"},
        {203, "Pg 10"},
        {207, "Forms"},
        {209, "Recv   "},
        {206, "XXX"},
        {212, "Script: Ln 9999, Col 99"},
    };
    for (const auto& [id, text] : expected) {
        ASSERT_NE(LoadResourceString(id), nullptr) << id;
        EXPECT_STREQ(LoadResourceString(id), text) << id;
    }
    EXPECT_EQ(LoadResourceString(1), nullptr);
}

TEST(Images, StripsHoldOneImagePerButtonOnTheMaskColour) {
    const std::pair<UINT, int> strips[] = {{287, 24}, {288, 24}, {290, 24}, {298, 16}, {299, 16}, {300, 16},
                                           {291, 24}, {292, 24}, {293, 24}, {301, 16}, {302, 16}, {303, 16}};
    for (const auto& [id, size] : strips) {
        QImage strip = LoadBitmapResource(id);
        ASSERT_FALSE(strip.isNull()) << id;
        UINT toolbar = id >= 291 && id <= 293 ? IDR_TOOLBAR_MACRO
                       : id >= 301            ? IDR_TOOLBAR_MACRO
                                              : IDR_TOOLBAR_FILEHOST;
        int buttons = 0;
        for (UINT command : LoadToolbarResource(toolbar))
            if (command) ++buttons;
        EXPECT_EQ(strip.height(), size) << id;
        EXPECT_EQ(strip.width(), size * buttons) << id;
        EXPECT_EQ(strip.pixel(0, 0), 0xFFFF00FFu) << "corner of the first image shows the mask colour";
        // Every image draws something.
        for (int b = 0; b < buttons; ++b) {
            int drawn = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    if (strip.pixel(b * size + x, y) != 0xFFFF00FFu) ++drawn;
            EXPECT_GT(drawn, size) << "bitmap " << id << " button " << b;
        }
    }
    EXPECT_TRUE(LoadBitmapResource(1).isNull());
}

TEST(Images, HotAndDisabledLooksDiffer) {
    QImage normal = DrawCommandImage(ID_APP_ABOUT, 24, 0);
    QImage hot = DrawCommandImage(ID_APP_ABOUT, 24, 1);
    QImage disabled = DrawCommandImage(ID_APP_ABOUT, 24, 2);
    EXPECT_NE(normal, hot);
    EXPECT_NE(normal, disabled);
    QRgb centre = disabled.pixel(5, 12);
    EXPECT_EQ(qRed(centre), qBlue(centre)) << "the disabled look is grey";
    EXPECT_FALSE(LoadPicture().isNull());
    EXPECT_FALSE(LoadIconResource(IDI_MAINFRAME).isNull());
}

TEST(Version, ResourceHasFourNumbers) {
    QString version = QString::fromLatin1(ProductVersionResource());
    EXPECT_EQ(version.split(QStringLiteral(", ")).size(), 4) << version.toStdString();
}

} // namespace
