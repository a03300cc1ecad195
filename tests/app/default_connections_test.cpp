// The default-connection rows: reading and validating profile values, saving the open connections and
// deleting the list.
#include "default_connections.h"

#include "engine_fixture.h"
#include "profile.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each value is read as host;port;type;device;, and a field only counts when its closing semicolon
// is present. Validity needs a non-empty host and a port from 1 to 65535. Leading digits are
// enough, so "23abc" gives 23. The port is stored even when the row is invalid (-23, or 23 with no
// host), but out-of-range numbers leave 0.
TEST(DefaultConnectionRows, ValuesReadAsRows) {
    struct Case {
        const char* value;
        bool valid;
        const char* host;
        int port;
        int termType;
        const char* device;
    } const cases[] = {
        {"hostA;23;TD830;STN01;", true, "hostA", 23, TT_TD830, "STN01"},
        {"hostB;992;3270;;", true, "hostB", 992, TT_IBM3270, ""},
        {"hostC;2323;5250;DEV;", true, "hostC", 2323, TT_IBM5250, "DEV"},
        {"hostD;23;Any;X;", true, "hostD", 23, TT_ANY, "X"},
        {"hostE;23;td830;X;", true, "hostE", 23, TT_ANY, "X"}, // type words are case-sensitive
        {"hostF;23;", true, "hostF", 23, TT_ANY, ""},
        {"hostG;23", false, "hostG", 0, TT_ANY, ""},       // no semicolon after the port
        {"hostH;23;TD830", true, "hostH", 23, TT_ANY, ""}, // the type's semicolon is missing
        {"hostI;23;TD830;STN", true, "hostI", 23, TT_TD830, ""},
        {"hostJ;32767;;;", true, "hostJ", 32767, TT_ANY, ""},
        {"hostK;32768;;;", true, "hostK", 32768, TT_ANY, ""},
        {"hostL;65535;3270;;", true, "hostL", 65535, TT_IBM3270, ""},
        {"hostM;65536;;;", false, "hostM", 0, TT_ANY, ""},
        {"hostN;0;;;", false, "hostN", 0, TT_ANY, ""},
        {"hostO;-23;;;", false, "hostO", -23, TT_ANY, ""},
        {"hostP;abc;;;", false, "hostP", 0, TT_ANY, ""},
        {"hostQ;23abc;;;", true, "hostQ", 23, TT_ANY, ""},
        {"hostR;4294967319;;;", false, "hostR", 0, TT_ANY, ""}, // would wrap round to 23
        {";23;TD830;X;", false, "", 23, TT_TD830, "X"},
        {"no semicolon at all", false, "", 0, TT_ANY, ""},
    };
    for (const Case& c : cases) {
        struct_default_conn row;
        // Every byte is filled with 0x5A, so a field the parser left unwritten would not match.
        // Every case, failing ones included, therefore proves all four fields are set.
        std::memset(&row, 0x5A, sizeof row);
        EXPECT_EQ(ParseDefaultConnection(c.value, &row), c.valid) << c.value;
        EXPECT_STREQ(row.host, c.host) << c.value;
        EXPECT_EQ(row.port, c.port) << c.value;
        EXPECT_EQ(row.termType, c.termType) << c.value;
        EXPECT_STREQ(row.device, c.device) << c.value;
    }
}

// Over-long fields are cut, not refused: the host keeps 79 characters and the device 31, and the
// row is still valid.
TEST(DefaultConnectionRows, LongFieldsAreCutToTheirRoom) {
    struct_default_conn row;
    std::string value = std::string(200, 'h') + ";23;TD830;" + std::string(100, 'd') + ";";
    EXPECT_TRUE(ParseDefaultConnection(value, &row));
    EXPECT_EQ(std::string(row.host), std::string(79, 'h'));
    EXPECT_EQ(std::string(row.device), std::string(31, 'd'));
}

TEST(DefaultConnectionRows, TypeWordsAndKeys) {
    EXPECT_STREQ(DefaultConnTypeWord(TT_TD830), "TD830");
    EXPECT_STREQ(DefaultConnTypeWord(TT_IBM3270), "3270");
    EXPECT_STREQ(DefaultConnTypeWord(TT_IBM5250), "5250");
    EXPECT_STREQ(DefaultConnTypeWord(TT_ANY), "Any");
    // An unknown type such as 0 gets "Any", the word the parser reads back as TT_ANY.
    EXPECT_STREQ(DefaultConnTypeWord(0), "Any");
    // Key numbers are zero-padded to three digits. Formatting writes the same semicolon-ended form
    // that ParseDefaultConnection reads.
    EXPECT_EQ(DefaultConnKey(1), "UserConnect001");
    EXPECT_EQ(DefaultConnKey(12), "UserConnect012");
    EXPECT_EQ(FormatDefaultConnection("h", 40000, TT_IBM5250, "S"), "h;40000;5250;S;");
}

class DefaultConnectionProfile : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The profile functions are pointed at the temporary file. TearDown clears the name again
        // so it does not outlive this fixture's file.
        SetAppProfileName(profile.Path());
    }
    void TearDown() override {
        SetAppProfileName("");
        EngineTest::TearDown();
    }

    void Set(int number, const char* value) {
        WriteAppProfileString(kDefaultConnSection, DefaultConnKey(number).c_str(), value);
    }
    std::string Get(int number) {
        return GetAppProfileString(kDefaultConnSection, DefaultConnKey(number).c_str(), "<none>");
    }
    // snprintf cuts host and station to their fields. The slot number is the key number on save,
    // so slot 3 lands in UserConnect003.
    void Open(int slot, const char* host, int port, int termType, const char* station) {
        struct_conn& conn = g_connTable[slot];
        conn.inUse = 2;
        std::snprintf(conn.host, sizeof conn.host, "%s", host);
        conn.port = port;
        conn.termType = termType;
        std::snprintf(conn.stationName, sizeof conn.stationName, "%s", station);
    }

    TempProfile profile;
};

TEST_F(DefaultConnectionProfile, ReadKeepsValidRowsInKeyOrder) {
    Set(1, "first;23;TD830;A;");
    Set(2, ";23;;;"); // dropped: no host
    Set(4, "second;40000;3270;;");
    Set(5, "bad;0;;;"); // dropped: no port
    Set(12, "third;23;5250;C;");
    struct_default_conn rows[DEFAULT_CONN_ROWS] = {};
    // Invalid rows and missing keys (3 and 6 to 11) are skipped. The valid ones are packed from
    // rows[0] in key order, and their count is returned.
    ASSERT_EQ(ReadDefaultConnections(rows), 3);
    EXPECT_STREQ(rows[0].host, "first");
    EXPECT_STREQ(rows[1].host, "second");
    EXPECT_EQ(rows[1].port, 40000);
    EXPECT_EQ(rows[1].termType, TT_IBM3270);
    EXPECT_STREQ(rows[2].host, "third");
    EXPECT_STREQ(rows[2].device, "C");
}

TEST_F(DefaultConnectionProfile, SaveWritesOpenSlotsAndEmptiesEveryOtherKey) {
    for (int n = 1; n <= DEFAULT_CONN_ROWS; ++n)
        Set(n, "stale;23;;;");
    Open(1, "alpha", 23, TT_ANY, "STN01");
    Open(3, "beta", 50000, TT_IBM5250, "WS3");
    Open(4, "gamma", 0, TT_TD830, "X"); // in use but without a valid port
    SaveOpenConnectionsAsDefaults();
    EXPECT_EQ(Get(1), "alpha;23;Any;STN01;");
    EXPECT_EQ(Get(3), "beta;50000;5250;WS3;");
    // Slot 4 is in use, but its port 0 makes it invalid, so it is emptied like the unused slots.
    // Keys are emptied, not removed, as the UserConnect012= line still in the file shows.
    for (int n : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_EQ(Get(n), "") << n;
    EXPECT_NE(profile.Read().find("UserConnect012="), std::string::npos);

    // What was saved opens again as it was.
    struct_default_conn rows[DEFAULT_CONN_ROWS] = {};
    // Reading back packs the rows, so beta, saved under key 3, comes back as rows[1].
    ASSERT_EQ(ReadDefaultConnections(rows), 2);
    EXPECT_STREQ(rows[1].host, "beta");
    EXPECT_EQ(rows[1].port, 50000);
    EXPECT_EQ(rows[1].termType, TT_IBM5250);
    EXPECT_STREQ(rows[1].device, "WS3");
}

TEST_F(DefaultConnectionProfile, DeleteEmptiesAllTwelveKeys) {
    for (int n = 1; n <= DEFAULT_CONN_ROWS; ++n)
        Set(n, "host;23;TD830;S;");
    DeleteDefaultConnections();
    for (int n = 1; n <= DEFAULT_CONN_ROWS; ++n)
        EXPECT_EQ(Get(n), "") << n;
    struct_default_conn rows[DEFAULT_CONN_ROWS] = {};
    EXPECT_EQ(ReadDefaultConnections(rows), 0);
}

TEST_F(DefaultConnectionProfile, TwelveValidKeysGiveTwelveRows) {
    for (int n = 1; n <= DEFAULT_CONN_ROWS; ++n)
        Set(n, ("host" + std::to_string(n) + ";23;;;").c_str());
    struct_default_conn rows[DEFAULT_CONN_ROWS] = {};
    // With every key valid, all twelve rows are filled, and the last key lands in the array's last
    // slot.
    ASSERT_EQ(ReadDefaultConnections(rows), 12);
    EXPECT_STREQ(rows[11].host, "host12");
}

} // namespace
