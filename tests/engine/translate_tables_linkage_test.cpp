// The writable tables behind the read-only views Ebc2Asc and Asc2Ebc have no name outside
// translate_tables.cpp. This program exports every global symbol it holds (its target sets
// ENABLE_EXPORTS), so any name with linkage that covers the tables' bytes would be found by address.
#include "engine.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

const char* NameAt(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) ? info.dli_sname : nullptr;
}

TEST(TranslateTables, StorageBehindTheViewsHasNoNameOutsideItsFile) {
    // The look-up finds the program's global data: a writable table that is meant to be shared.
    const char* shared = NameAt(&FormInput[0x40]);
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(shared, "FormInput");
    for (const BYTE* view : {&Ebc2Asc[0], &Asc2Ebc[0]})
        for (int i : {0, 0x40, 255}) {
            EXPECT_STREQ(NameAt(view + i), nullptr) << "byte " << i << " has a name with linkage";
        }
}

} // namespace
