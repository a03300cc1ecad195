#include "registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {
TEST(Registry, Placeholder) {
    EXPECT_FALSE(RegistryFilePath().empty());
}
} // namespace
