// Character devices for tests that check a device is neither read without end nor replaced by a write. A
// write that wrongly replaced the path would, for a test run as root, replace the machine's own /dev/zero;
// so where the test may make device nodes it gets its own, in its folder, and the system's otherwise (which
// only root could replace).
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The zero device (major 1, minor 5) or the random one (1, 9), as a node in folder where one can be made.
inline std::string TestDeviceNode(const std::string& folder, const char* name, unsigned minor) {
    const std::string own = folder + "/" + name;
    if (::mknod(own.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return own;
    return std::string("/dev/") + name;
}

inline std::string TestZeroDevice(const std::string& folder) {
    return TestDeviceNode(folder, "zero", 5);
}
inline std::string TestRandomDevice(const std::string& folder) {
    return TestDeviceNode(folder, "urandom", 9);
}
