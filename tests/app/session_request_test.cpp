// The session text, the New Connection dialog's rules and lists, titles and the small rules of the view.
#include "session_request.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One parsing case: the input text, whether it counts as a session text, and the host, type,
// device and port expected from it.
struct PathCase {
    const char* path;
    bool isSession;
    const char* host;
    int termType;
    const char* device;
    int port;
};

TEST(SessionText, ParsesEveryField) {
    // After "Connection ", the commas separate host, type, device and port. An empty or zero port
    // gives 23, and an empty or unknown type gives TT_ANY. The prefix is case-sensitive and needs
    // its space. Any other text is no session and leaves host and device empty and the port 0.
    const PathCase cases[] = {
        {"Connection H", true, "H", TT_ANY, "", 23},
        {"Connection H,4,,992", true, "H", 4, "", 992},
        {"Connection H,,S", true, "H", TT_ANY, "S", 23},
        {"Connection H,,,0", true, "H", TT_ANY, "", 23},
        {"Connection H,1,D,2000", true, "H", 1, "D", 2000},
        // The dialog writes the emulation's name as the type.
        {"Connection H,IBM 5250", true, "H", TT_IBM5250, "", 23},
        {"Connection H,Unknown", true, "H", TT_ANY, "", 23},
        {"connection H", false, "", TT_ANY, "", 0},
        {"ConnectionH", false, "", TT_ANY, "", 0},
        {"/home/u/session.tov", false, "", TT_ANY, "", 0},
    };
    for (const PathCase& c : cases) {
        struct_default_conn request;
        std::string typeText;
        EXPECT_EQ(ParseConnectionPath(c.path, &request, &typeText), c.isSession) << c.path;
        EXPECT_STREQ(request.host, c.host) << c.path;
        EXPECT_EQ(request.termType, c.termType) << c.path;
        EXPECT_STREQ(request.device, c.device) << c.path;
        EXPECT_EQ(request.port, c.port) << c.path;
        // IsConnectionPath agrees with ParseConnectionPath on every case.
        EXPECT_EQ(IsConnectionPath(c.path) != 0, c.isSession) << c.path;
    }
}

TEST(SessionText, LongFieldsKeepTheirTerminators) {
    std::string host(200, 'h'), device(100, 'd');
    struct_default_conn request;
    // Filling the request with non-zero bytes first shows that the parser writes each terminator
    // itself. Here a 200-character host keeps 79 characters and a 100-character device keeps 31.
    std::memset(&request, 0x7F, sizeof request);
    std::string typeText;
    ASSERT_TRUE(ParseConnectionPath("Connection " + host + ",," + device, &request, &typeText));
    EXPECT_EQ(std::string(request.host), std::string(79, 'h'));
    EXPECT_EQ(std::string(request.device), std::string(31, 'd'));
}

// Fields that match their defaults are left out, but a later field keeps the empty commas before
// it, so a lone port of 2000 gives "H,,,2000". A type with empty type text writes no type. The
// device text is copied as it stands, "%d" included.
TEST(SessionText, BuildsOnlyTheFieldsThatDiffer) {
    struct Case {
        const char* host;
        int termType;
        const char* typeText;
        const char* device;
        int port;
        const char* path;
    } cases[] = {
        {"H", TT_ANY, "", "", 23, "Connection H"},
        {"H", TT_ANY, "", "", 2000, "Connection H,,,2000"},
        {"H", TT_TD830, "", "D", 23, "Connection H,,D"},
        {"H", TT_ANY, "", "S", 23, "Connection H,,S"},
        {"H", TT_IBM5250, "IBM 5250", "", 23, "Connection H,IBM 5250"},
        {"H", TT_IBM3270, "IBM 3278", "ST%d", 992, "Connection H,IBM 3278,ST%d,992"},
    };
    for (const Case& c : cases) {
        struct_default_conn request{};
        CopyTextField(request.host, sizeof request.host, c.host);
        request.termType = c.termType;
        CopyTextField(request.device, sizeof request.device, c.device);
        request.port = c.port;
        EXPECT_EQ(BuildConnectionPath(request, c.typeText), c.path);
    }
}

TEST(SessionText, TitlesAndRecentEntry) {
    // Without a station, the title starts with the host.
    EXPECT_EQ(BuildSessionTitle("S", "H"), "S on H - Connected");
    EXPECT_EQ(BuildSessionTitle("", "H"), "H - Connected");
    // A station text is never a format.
    EXPECT_EQ(BuildSessionTitle("%s%n%x", "H"), "%s%n%x on H - Connected");
    EXPECT_EQ(BuildTryingCaption("H"), "H - Trying...");
    EXPECT_EQ(RecentHostEntry("H", "STN%d"), "H:STN%d");
    EXPECT_EQ(RecentHostEntry("H", ""), "H:");
}

// Empty or blank text means 23. Leading blanks are skipped, and text after the digits is ignored,
// so "23abc" gives 23. Zero, negative, non-numeric, above-65535 and overflowing text are all
// refused, and only accepted text is checked for its port.
TEST(NewConnectionRules, PortText) {
    struct Case {
        const char* text;
        bool ok;
        int port;
    } cases[] = {
        {"", true, 23},
        {"   ", true, 23},
        {"23", true, 23},
        {"  992", true, 992},
        {"23abc", true, 23},
        {"65535", true, 65535},
        {"0", false, 0},
        {"-5", false, 0},
        {"telnet", false, 0},
        {"65536", false, 0},
        {"99999999999999", false, 0},
    };
    for (const Case& c : cases) {
        int port = -1;
        EXPECT_EQ(ParsePortText(c.text, &port) == PORT_OK, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.text;
        }
    }
}

// Names match case-sensitively. A failed match returns TT_ANY and clears the type text.
TEST(NewConnectionRules, EmulationNamesMatchExactly) {
    std::string typeText = "old";
    EXPECT_EQ(EmulationFromText("IBM 3278", &typeText), TT_IBM3270);
    EXPECT_EQ(typeText, "IBM 3278");
    EXPECT_EQ(EmulationFromText("Unisys T27", &typeText), TT_TD830);
    EXPECT_EQ(EmulationFromText("IBM 5250", &typeText), TT_IBM5250);
    EXPECT_EQ(EmulationFromText("ibm 3278", &typeText), TT_ANY);
    EXPECT_EQ(typeText, "");
    EXPECT_EQ(EmulationFromText(kAnyEmulationText, &typeText), TT_ANY);
}

// Recent entries are "host:station"; entries without a colon are skipped. Hosts are listed once
// each in first-seen order, while stations are listed per entry. StationForHost returns the first
// match, so host "a" gives "1".
TEST(NewConnectionRules, RememberedHostsAndStations) {
    const std::vector<std::string> recent = {"a:1", "a:2", "nocolon", "b:3"};
    std::vector<std::string> hosts, stations;
    BuildHostnameLists(recent, "", &hosts, &stations);
    EXPECT_EQ(hosts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stations, (std::vector<std::string>{"1", "2", "3"}));
    std::string station;
    ASSERT_TRUE(StationForHost(recent, "b", &station));
    EXPECT_EQ(station, "3");
    ASSERT_TRUE(StationForHost(recent, "a", &station));
    EXPECT_EQ(station, "1");
    EXPECT_FALSE(StationForHost(recent, "c", &station));
    EXPECT_FALSE(StationForHost(recent, "", &station));

    // A fixed station replaces the station list with that one entry and leaves the host list
    // unchanged.
    BuildHostnameLists(recent, "FIXED", &hosts, &stations);
    EXPECT_EQ(hosts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stations, (std::vector<std::string>{"FIXED"}));
}

// Width and height come from the area divided by the columns and rows: 810 / 80 = 10 and 500 / 24
// = 20, with the weight kept. Zero columns or negative rows still yield a height, here 250. For
// row settings, 19 and 41 fall back to 24, while 30 is kept.
TEST(ViewRules, AutosizeAndRowsNeverDivideByZero) {
    LOGFONT base{};
    base.lfWeight = 700;
    LOGFONT f = AutosizeLogFont(base, 810, 500, 24, 80);
    EXPECT_EQ(f.lfHeight, 20);
    EXPECT_EQ(f.lfWidth, 10);
    EXPECT_EQ(f.lfWeight, 700);
    f = AutosizeLogFont(base, 810, 500, -1, 0);
    EXPECT_EQ(f.lfHeight, 250);
    for (int setting : {-1, 0, 19, 41, 1000})
        EXPECT_EQ(ClampedScreenRows(setting), 24) << setting;
    EXPECT_EQ(ClampedScreenRows(30), 30);
}

TEST(ViewRules, PollAndTransmitResults) {
    // Closed and error results, and the listed numeric codes, end the session. OK, timeout, local
    // and 10000 do not.
    for (int closing : {int{RD_CLOSED}, int{RD_ERROR}, 4, 10054, 20032})
        EXPECT_TRUE(IsPollFailure(closing)) << closing;
    for (int staying : {int{RD_OK}, int{RD_TIMEOUT}, int{RD_LOCAL}, 10000})
        EXPECT_FALSE(IsPollFailure(staying)) << staying;
    EXPECT_TRUE(IsTransmitFailure(20032));
    EXPECT_FALSE(IsTransmitFailure(0));
}

// Positions 85 to 90 lie on row 1 from column 5, which is six cells. A range that crosses rows
// gives whole rows: 85 to 250 covers rows 1 to 3, each starting at column 0 and 80 wide. Even the
// widest range yields no more spans than the screen has rows plus one.
TEST(ViewRules, RangeSpans) {
    auto spans = RangeSpans(85, 90);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].row, 1);
    EXPECT_EQ(spans[0].firstColumn, 5);
    EXPECT_EQ(spans[0].columns, 6);
    spans = RangeSpans(85, 250);
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[0].firstColumn, 0);
    EXPECT_EQ(spans[2].row, 3);
    EXPECT_EQ(spans[2].columns, 80);
    EXPECT_LE(RangeSpans(0, 0xFFFF).size(), static_cast<size_t>(MAX_SCREEN_SIZE / 80 + 1));
}

} // namespace
