// Commands handed out by id ranges: which range answers an id, what its update enables, and who performs
// a command (the owner taking the entry, or the range by index).
#include "command_range_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

struct LoggingRange : CCommandRange {
    LoggingRange(const char* name, UINT first, int count, std::vector<DWORD> entries)
        : CCommandRange(first, count, std::move(entries)), name(name) {}
    void Update(CCmdUI* ui) override {
        g_log.push_back(name + " update " + std::to_string(ui->m_nID));
        if (name == "checked") ui->SetCheck(1);
    }
    void Perform(int index) override { g_log.push_back(name + " perform " + std::to_string(index)); }
    std::string name;
};

// Takes the even entries itself.
struct EvenOwner : CRangeOwner {
    BOOL OnRangeEntry(DWORD entry) override {
        g_log.push_back("owner offered " + std::to_string(entry));
        return entry % 2 == 0;
    }
};

struct RouterTest : ::testing::Test {
    EvenOwner owner;
    CCommandRangeRouter router{&owner};
    void SetUp() override {
        g_log.clear();
        router.AddRange(std::make_unique<LoggingRange>("files", 100, 3, std::vector<DWORD>{7, 8, 9}));
        router.AddRange(std::make_unique<LoggingRange>("checked", 0, 2, std::vector<DWORD>{11, 13}));
        router.AddRange(std::make_unique<LoggingRange>("empty", 200, 2, std::vector<DWORD>{}));
        router.AddRange(std::make_unique<LoggingRange>("short", 300, 4, std::vector<DWORD>{5}));
        router.AddRange(std::make_unique<LoggingRange>("top", 0xFFFE, 5, std::vector<DWORD>{1, 3, 5, 7, 9}));
    }
};

TEST_F(RouterTest, UpdatesEnableTheIdsOfARangeWithEntries) {
    struct Case {
        UINT id;
        BOOL handled;
        bool enabledSet; // the update enabled the command
        std::string log;
    };
    const Case cases[] = {
        {99, FALSE, false, ""},
        {100, TRUE, true, "files update 100"},
        {102, TRUE, true, "files update 102"},
        {103, FALSE, false, ""}, // one past the range
        {0, TRUE, true, "checked update 0"},
        {200, TRUE, false, "empty update 200"}, // held, but nothing to enable
        {303, TRUE, true, "short update 303"},
        {0xFFFF, TRUE, true, "top update 65535"},
        {0x10000, FALSE, false, ""}, // beyond the routed ids
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_log.clear();
        CCmdUI ui(c.id);
        EXPECT_EQ(router.OnUpdateCommandRange(&ui), c.handled);
        EXPECT_EQ(ui.m_enabled.has_value(), c.enabledSet);
        if (c.enabledSet) {
            EXPECT_TRUE(*ui.m_enabled);
        }
        EXPECT_EQ(g_log.empty() ? std::string() : g_log.front(), c.log);
        EXPECT_LE(g_log.size(), 1u);
    }
    CCmdUI ui(1);
    router.OnUpdateCommandRange(&ui);
    EXPECT_EQ(ui.m_check, 1); // the range's own update ran after the enabling
}

TEST_F(RouterTest, CommandsGoToTheOwnerFirstThenToTheRange) {
    struct Case {
        UINT id;
        BOOL handled;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {99, FALSE, {}},
        {100, TRUE, {"owner offered 7", "files perform 0"}},
        {101, TRUE, {"owner offered 8"}}, // the owner took it
        {102, TRUE, {"owner offered 9", "files perform 2"}},
        {1, TRUE, {"owner offered 13", "checked perform 1"}},
        {201, TRUE, {"empty perform 1"}}, // no entry to offer
        {300, TRUE, {"owner offered 5", "short perform 0"}},
        {302, TRUE, {"short perform 2"}}, // past its entries: nothing read beyond them
        {0xFFFF, TRUE, {"owner offered 3", "top perform 1"}},
        {0x10000, FALSE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        g_log.clear();
        EXPECT_EQ(router.OnCommandRange(c.id), c.handled);
        EXPECT_EQ(g_log, c.log);
    }
}

TEST(Router, WithoutAnOwnerTheRangePerformsEveryCommand) {
    g_log.clear();
    CCommandRangeRouter router;
    router.AddRange(std::make_unique<LoggingRange>("files", 100, 2, std::vector<DWORD>{2, 4}));
    EXPECT_TRUE(router.OnCommandRange(101));
    EXPECT_EQ(g_log, std::vector<std::string>{"files perform 1"});
    EXPECT_EQ(router.FindRange(102), nullptr);
}

} // namespace
