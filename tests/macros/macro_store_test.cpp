/*
 * Tests how the macro store reads and writes the profile. Each macro is one value under its
 * numbered key in the macro section, with ';'-separated fields: a name, a description, three more
 * fields, then the keystrokes. In the keystroke text a doubled '@' stands for one '@', and @Name@
 * stands for a function, matched without regard to case. Loading names each record from its key
 * number, cuts long descriptions and turns unknown function names into -1. Saving writes the
 * canonical names, drops -1 and refuses a value the profile cannot hold. The tests also cover
 * creating, finding, describing and deleting records.
 */
#include "macro_fixture.h"

namespace {

using MacroStore = MacroFixture;

TEST_F(MacroStore, LoadsStoredValues) {
    struct Case {
        const char* value;
        int number;
        bool loads;
        const char* description;
        const char* keystrokes;
    } cases[] = {
        {"User Macro 05;Test;;;;x@@y@tab@", 5, true, "Test", "x@y<6>"},
        {"abc;def", 1, true, "", "def"},
        {"abc", 1, false, "", ""},
        {"x;y;;;;@Bogus@", 2, true, "y", "<-1>"},
        {"x;y;;;;@Xmit", 3, true, "y", ""},
        {"x;y;;;;ab@XMIT@@PF05@@None@", 4, true, "y", "ab<23><35><0>"},
        {"x;Logon;;;;a;b;c", 6, true, "Logon", "a;b;c"},
        {"x;d;r1;r2;r3;\xe9\xff", 8, true, "d", "\xe9\xff"},
        {"x;d;;;;@EndOfLine@@Reset@@FieldExit@", 9, true, "d", "<76><78><77>"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh store, so the next Store() call reads the value just
        // written.
        m_store.reset();
        WriteAppProfileString(MACRO_SECTION, MacroKey(c.number).c_str(), c.value);
        struct_macro_record* record = Store().FindByNumber(c.number);
        ASSERT_EQ(record != nullptr, c.loads) << c.value;
        if (record) {
            EXPECT_EQ(record->name, MacroName(c.number)) << c.value;
            EXPECT_EQ(record->description, c.description) << c.value;
            EXPECT_EQ(Keys(c.number), c.keystrokes) << c.value;
        }
        // Empties the value again so it does not stay in the profile for later cases.
        WriteAppProfileString(MACRO_SECTION, MacroKey(c.number).c_str(), "");
    }
}

TEST_F(MacroStore, StoredNameIsReplacedAndLongDescriptionCut) {
    const std::string seventy(70, 'd');
    // The number comes from the key UserMacro007; the stored name My Macro is dropped.
    WriteAppProfileString(MACRO_SECTION, "UserMacro007", ("My Macro;" + seventy + ";;;;q").c_str());
    struct_macro_record* record = Store().FindByName("User Macro 07");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->number, 7);
    EXPECT_EQ(record->description, std::string(64, 'd'));
    EXPECT_EQ(Store().FindByName("My Macro"), nullptr);
}

TEST_F(MacroStore, SavesInTheTextForm) {
    struct Case {
        const char* stored;
        const char* saved;
    } cases[] = {
        {"User Macro 05;Test;;;;x@@y@tab@", "User Macro 05;Test;;;;x@@y@Tab@"},
        {"x;y;;;;@Bogus@", "User Macro 05;y;;;;"},
        {"x;y;;;;AB@Xmit@", "User Macro 05;y;;;;AB@Xmit@"},
        {"x;y;;;;@EndOfLine@@reset@", "User Macro 05;y;;;;@EndOfLine@@Reset@"},
        {"x;\xe4;;;;\xe9@@\x80", "User Macro 05;\xe4;;;;\xe9@@\x80"},
    };
    for (const Case& c : cases) {
        m_store.reset();
        WriteAppProfileString(MACRO_SECTION, "UserMacro005", c.stored);
        EXPECT_TRUE(Store().Save());
        EXPECT_EQ(Stored(5), c.saved) << c.stored;
    }
}

TEST_F(MacroStore, EmptySectionGivesEmptyStoreAndTwelveEmptyValues) {
    EXPECT_TRUE(Store().m_macros.empty());
    EXPECT_TRUE(Store().Save());
    // Every number from 1 to MACRO_COUNT is written, each with an empty value.
    std::string expected = "[Macros]\n";
    for (int n = 1; n <= MACRO_COUNT; ++n)
        expected += MacroKey(n) + "=\n";
    EXPECT_EQ(m_profile.Read(), expected);
}

TEST_F(MacroStore, RoundTripKeepsEveryCharacterAndFunction) {
    struct_macro_record* record = Store().CreateMacro(MacroName(3));
    record->number = 3;
    Store().SetDescription(3, "Logon");
    std::string typed;
    for (int c = 1; c < 256; ++c)
        if (c != '\n' && c != '\r') typed += static_cast<char>(c);
    for (char c : typed)
        Store().AddKeystroke(record, c, 0, true);
    for (int f = 0; f < TF_MAX; ++f)
        if (f != 63) Store().AddKeystroke(record, 0, f, false);
    const std::string before = Keys(3);
    EXPECT_TRUE(Store().Save());
    Store().Load();
    EXPECT_EQ(Keys(3), before);
    EXPECT_EQ(Store().GetDescription(3), "Logon");
}

TEST_F(MacroStore, BlanksAtTheEndSurviveTheProfile) {
    // Trailing blanks, tabs and quotes have to survive writing and rereading the profile.
    for (const char* keys : {"cd ", "a\t", " ", "x\"y \""}) {
        m_store.reset();
        Define(4, keys);
        EXPECT_TRUE(Store().Save());
        Store().Load();
        EXPECT_EQ(Keys(4), keys);
    }
}

TEST_F(MacroStore, NewestRecordWinsAndDeleteUncoversTheOlder) {
    Store().CreateMacro("User Macro 02")->number = 2;
    Store().SetDescriptionByName("User Macro 02", "old");
    Store().CreateMacro("User Macro 02");
    Store().SetNumberByName("User Macro 02", 2);
    Store().SetDescription(2, "new");
    EXPECT_EQ(Store().GetDescription(2), "new");
    EXPECT_EQ(Store().GetDescriptionByName("User Macro 02"), "new");
    // Deleting removes only the newest record with number 2, so the older one, with its
    // description old, is found again.
    Store().DeleteMacro(2);
    EXPECT_EQ(Store().GetDescription(2), "old");
    Store().DeleteMacro(2);
    EXPECT_FALSE(Store().Exists(2));
    EXPECT_EQ(Store().GetDescription(2), "");
    // Neither setting a description nor clearing changes anything for a number that has no record.
    Store().SetDescription(2, "nobody");
    Store().ClearMacro(2);
    EXPECT_TRUE(Store().m_macros.empty());
}

TEST_F(MacroStore, CreatedRecordDefaultsAndKeystrokeFields) {
    struct_macro_record* record = Store().CreateMacro("User Macro 04");
    EXPECT_EQ(record->description, "Enter a longer description here.");
    EXPECT_EQ(record->number, 1);
    EXPECT_FALSE(Store().HasKeystrokes(1));
    // The last argument picks the field: true keeps only the character, false keeps only the
    // function. A null record is ignored.
    Store().AddKeystroke(record, 'a', 23, true);
    Store().AddKeystroke(record, 'b', 23, false);
    Store().AddKeystroke(nullptr, 'c', 0, true);
    ASSERT_EQ(record->keystrokes.size(), 2u);
    EXPECT_EQ(record->keystrokes[0].character, 'a');
    EXPECT_EQ(record->keystrokes[0].function, 0);
    EXPECT_EQ(record->keystrokes[1].character, 0);
    EXPECT_EQ(record->keystrokes[1].function, 23);
    EXPECT_TRUE(Store().HasKeystrokes(1));
    Store().ClearKeystrokeList(record);
    EXPECT_TRUE(Store().Exists(1));
    EXPECT_FALSE(Store().HasKeystrokes(1));
}

TEST_F(MacroStore, DescriptionCannotShiftTheStoredFields) {
    Define(1, "ab@Xmit@");
    // Removing ';', CR and LF from "Logon; then\r\nmenu;" plus the x's gives "Logon
    // thenmenuxxx...", which is then cut to MACRO_DESCRIPTION_MAX. This keeps the description from
    // adding fields to the stored value.
    Store().SetDescription(1, "Logon; then\r\nmenu;" + std::string(80, 'x'));
    const std::string description = Store().GetDescription(1);
    EXPECT_EQ(description.find_first_of(";\r\n"), std::string::npos);
    EXPECT_EQ(description.size(), MACRO_DESCRIPTION_MAX);
    EXPECT_EQ(description.substr(0, 15), "Logon thenmenux");
    EXPECT_TRUE(Store().Save());
    Store().Load();
    EXPECT_EQ(Store().GetDescription(1), description);
    EXPECT_EQ(Keys(1), "ab<23>");
}

TEST_F(MacroStore, MacroTooLongForTheProfileIsRefusedOnSave) {
    // A hand-made value that fits only under its short stored name.
    std::string value = "x;d;;;;" + std::string(APP_PROFILE_VALUE_MAX - 7, 'k');
    WriteAppProfileString(MACRO_SECTION, "UserMacro001", value.c_str());
    Define(2, "ok");
    ASSERT_EQ(Keys(1).size(), APP_PROFILE_VALUE_MAX - 7);
    // Save reports failure and shows one message. Macro 1's earlier text stays as it was, and
    // macro 2 is still written.
    EXPECT_FALSE(Store().Save());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "User Macro 01 is too long to be saved. The profile keeps its earlier text.");
    EXPECT_EQ(Stored(1), value);
    EXPECT_EQ(Stored(2), "User Macro 02;Enter a longer description here.;;;;ok");
}

TEST_F(MacroStore, TextsOfNamesKeysAndReports) {
    // Names pad the number to two digits, and keys pad it to three.
    EXPECT_EQ(MacroName(7), "User Macro 07");
    EXPECT_EQ(MacroName(12), "User Macro 12");
    EXPECT_EQ(MacroKey(3), "UserMacro003");
    EXPECT_EQ(MacroSetText(7), "User Macro 07 Set.");
    EXPECT_EQ(MacroSetText(12), "User Macro 12 Set.");
}

} // namespace
