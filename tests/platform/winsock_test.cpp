#include "winsock.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {
TEST(Winsock, ErrnoMapsToWindowsCodes) {
    EXPECT_EQ(WSAErrorFromErrno(ECONNREFUSED), WSAECONNREFUSED);
    EXPECT_EQ(WSAErrorFromErrno(ETIMEDOUT), WSAETIMEDOUT);
}
} // namespace
