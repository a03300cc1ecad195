/*
 * Emulates the Windows registry calls on one text file. Each call takes g_registryMutex and reads
 * the whole file into a case-insensitive map from key paths to value maps, then answers from that
 * map or changes it. Reads use load_store alone. Changes go through modify_store, which holds the
 * folder write lock from the load to the atomic replacement, and writes nothing when the change
 * altered nothing or the file was not read whole. Nothing is cached between calls, so a key that
 * another process removes is simply not found by the next call.
 */
#include "registry.h"

#include "atomic_file.h"
#include "diagnostics.h"
#include "file_lock.h"
#include "paths.h"
#include "regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

// A handle is only a path. It stays usable after its key is deleted, and each call looks the path
// up again in a fresh read of the file.
struct registry_key_handle {
    std::string path; // full path, root name first
};

namespace {

// A REG_DWORD value holds its 4 raw bytes in host order; other types hold their bytes as given.
struct Value {
    DWORD type = REG_SZ;
    std::string bytes; // string values without terminator
};

// Ordering by strcasecmp makes "Software" and "SOFTWARE" one map entry. The spelling inserted
// first is the one kept and written back.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

using Key = std::map<std::string, Value, CaseLess>;
using Store = std::map<std::string, Key, CaseLess>;

// Serialises the calls of this process, while the folder lock in modify_store serialises the calls
// of other processes. Every public call except RegCloseKey takes it before reading the file.
std::mutex g_registryMutex;

// Any pointer other than these four constants is treated as a handle made by new_handle.
const char* root_name(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_USERS) return "HKEY_USERS";
    return nullptr;
}

bool is_root(HKEY key) {
    return root_name(key) != nullptr;
}

// Normalises "a\\b\\" and "a/b" to "a\b".
std::string join_path(const std::string& base, const char* subKey) {
    // Empty parts are skipped. For example, base "HKEY_CURRENT_USER" with subKey "\\a//b\\" gives
    // "HKEY_CURRENT_USER\a\b".
    std::string path = base;
    // A null subKey addresses the key itself, which is how the value calls use an open handle.
    if (!subKey) return path;
    std::string part;
    for (const char* p = subKey;; ++p) {
        if (*p == '\\' || *p == '/' || *p == 0) {
            if (!part.empty()) path += "\\" + part;
            part.clear();
            if (*p == 0) break;
        } else {
            part += *p;
        }
    }
    return path;
}

bool key_path(HKEY key, const char* subKey, std::string* out) {
    // Fails only on a null key; a root contributes its name and a handle its stored path.
    if (!key) return false;
    std::string base = is_root(key) ? std::string(root_name(key)) : key->path;
    *out = join_path(base, subKey);
    return true;
}

// Keeps a name or value on one line of the file by turning backslash, CR, LF and NUL into
// two-character escapes. For example, "a\nb" becomes "a\\nb", and unescape reverses it.
std::string escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == 0)
            out += "\\0";
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            // Any other escaped character stands for itself, so "\\\\" gives one backslash. A lone
            // trailing backslash is kept as it is.
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == '0' ? '\0' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A registry file holds a few keys; one of many megabytes is damaged, and reading all of it would stall
// every start. Its beginning is read, and it is never written (that would cut off the rest).
constexpr size_t kRegistryMaxBytes = 1u << 20;

struct LoadedStore {
    Store store;
    FileReadResult state = FileReadResult::Missing;
    // Only what was read whole may be written back; a device, a pipe or a folder is never replaced.
    bool writable() const { return state == FileReadResult::Ok || state == FileReadResult::Missing; }
};

// What is wrong with the file is told when it first shows, not at every call (each call reads the file).
// The first calls come before the log exists: what nobody took is told again.
void report_state(const std::string& path, FileReadResult state) {
    // These statics remember the last fault reported. They are reached only from load_store under
    // g_registryMutex.
    static std::string reportedPath;
    static FileReadResult reportedState = FileReadResult::Ok;
    // A good read or a missing file clears the memory, so the same fault showing up again later is
    // reported again.
    if (state == FileReadResult::Ok || state == FileReadResult::Missing) {
        reportedPath.clear();
        return;
    }
    if (path == reportedPath && state == reportedState) return;
    bool told;
    if (state == FileReadResult::NotRegular)
        told = ReportDiagnostic("Registry file \"%s\" is not a regular file: it is neither read nor written",
                                path.c_str());
    else if (state == FileReadResult::TooLarge)
        told = ReportDiagnostic("Registry file \"%s\" is larger than %zu bytes: only its beginning is read, "
                                "and it is not written",
                                path.c_str(), kRegistryMaxBytes);
    else
        told = ReportDiagnostic("Registry file \"%s\" cannot be read (%s): it is not written", path.c_str(),
                                std::strerror(errno));
    // When ReportDiagnostic returns false, nothing is remembered, so the next read tries again.
    if (!told) return;
    reportedPath = path;
    reportedState = state;
}

// File form: "[key path]" lines, then "name=type:value" lines; "@" is the unnamed value.
LoadedStore load_store(const std::string& fileName) {
    LoadedStore loaded;
    std::string data;
    loaded.state = ReadRegularFile(fileName.c_str(), kRegistryMaxBytes, &data);
    report_state(fileName, loaded.state);
    if (loaded.state == FileReadResult::TooLarge) {
        // A cut line is not read as a shorter one.
        size_t lastBreak = data.rfind('\n');
        // For example, data "a\nbc" is cut to "a\n". Data with no line break at all is dropped
        // entirely.
        data.erase(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }
    Store& store = loaded.store;
    std::istringstream in(data);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        // A bracketed line opens a key, and store[current] makes the key exist even when it has no
        // values.
        if (line[0] == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            store[current];
            continue;
        }
        size_t eq = line.find('=');
        size_t colon = eq == std::string::npos ? eq : line.find(':', eq);
        // A value line before any key, or one without a ':' after its '=', is skipped. For
        // example, "x=dword:0000002a" gives name "x", type "dword" and text "0000002a".
        if (current.empty() || colon == std::string::npos) continue;
        std::string name = unescape(line.substr(0, eq));
        if (name == "@") name.clear();
        std::string type = line.substr(eq + 1, colon - eq - 1);
        Value v;
        // Any type word other than "dword" or "hex" reads as REG_SZ.
        v.type = type == "dword" ? REG_DWORD : type == "hex" ? REG_BINARY : REG_SZ;
        v.bytes = unescape(line.substr(colon + 1));
        if (v.type == REG_DWORD) {
            // The text is parsed as hex, so "0000002a" gives 42, and text with no hex digits gives
            // 0.
            uint32_t n = static_cast<uint32_t>(std::strtoul(v.bytes.c_str(), nullptr, 16));
            v.bytes.assign(reinterpret_cast<const char*>(&n), 4);
        }
        // A later line with the same name, compared without case, replaces the earlier one.
        store[current][name] = v;
    }
    return loaded;
}

long save_store(const std::string& fileName, const Store& store) {
    std::ostringstream out;
    for (const auto& [path, key] : store) {
        out << '[' << path << "]\n";
        for (const auto& [name, v] : key) {
            out << (name.empty() ? std::string("@") : escape(name)) << '=';
            if (v.type == REG_DWORD) {
                uint32_t n = 0;
                // Copies at most 4 bytes; a shorter value leaves the remaining bytes zero.
                std::memcpy(&n, v.bytes.data(), v.bytes.size() < 4 ? v.bytes.size() : 4);
                char hex[16];
                // For example, 42 is written as "0000002a", which load_store reads back in base
                // 16.
                std::snprintf(hex, sizeof hex, "%08x", n);
                out << "dword:" << hex << '\n';
            } else {
                // Any type other than DWORD and BINARY is written as "sz:" and therefore reads
                // back as REG_SZ.
                out << (v.type == REG_BINARY ? "hex:" : "sz:") << escape(v.bytes) << '\n';
            }
        }
    }
    // Every failure of the atomic write is reported as ERROR_ACCESS_DENIED.
    return WriteFileAtomically(fileName, out.str()) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Reads the store, lets change alter it and writes it back, holding the folder lock from the read to the
// replacement so that another copy's change made meanwhile is not lost. change returns ERROR_SUCCESS to
// have the store written, NO_CHANGE when nothing changed, or an error code that is returned as it is.
constexpr long NO_CHANGE = -1;

template <typename Change> long modify_store(Change change) {
    const std::string fileName = RegistryFilePath();
    // The lock is taken before the load, so no other process can write between this read and the
    // replacement.
    FolderWriteLock writeLock(fileName, true, "Registry file");
    LoadedStore loaded = load_store(fileName);
    long rc = change(loaded.store);
    // Skips the write entirely, so a no-op succeeds even when the file could not be read whole.
    if (rc == NO_CHANGE) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    // Checked after change, so a failing change still returns its own code. A store built from a
    // partial or refused read is never written.
    if (!loaded.writable()) return ERROR_ACCESS_DENIED;
    return save_store(fileName, loaded.store);
}

HKEY new_handle(const std::string& path) {
    // The caller owns the allocation and releases it with RegCloseKey. Opening the same key twice
    // gives two handles.
    return new registry_key_handle{path};
}

} // namespace

std::string RegistryFilePath() {
    const char* env = std::getenv("QVAUTH_REGISTRY_FILE");
    // A non-empty environment value overrides the default location under UserConfigDir.
    if (env && *env) return env;
    return UserConfigDir() + "/registry";
}

// The options and access arguments are ignored.
long RegOpenKeyExA(HKEY root, const char* subKey, DWORD, DWORD, HKEY* result) {
    std::string path;
    if (!result || !key_path(root, subKey, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // Only an exact "[path]" line counts. A file holding only "[HKEY_CURRENT_USER\a\b]" does not
    // let "HKEY_CURRENT_USER\a" be opened.
    if (!load_store(RegistryFilePath()).store.count(path)) return ERROR_FILE_NOT_FOUND;
    *result = new_handle(path);
    return ERROR_SUCCESS;
}

long RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result) {
    std::string path;
    if (!result || !key_path(root, subKey, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // An existing key returns NO_CHANGE and nothing is written. Parent keys are not created.
    long rc = modify_store([&](Store& store) -> long {
        if (store.count(path)) return NO_CHANGE;
        store[path];
        return ERROR_SUCCESS;
    });
    // On failure *result is left untouched.
    if (rc != ERROR_SUCCESS) return rc;
    *result = new_handle(path);
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
    if (!key) return ERROR_INVALID_HANDLE;
    // The roots are constants rather than allocations, so they are never deleted.
    if (!is_root(key)) delete key;
    return ERROR_SUCCESS;
}

long RegQueryValueExA(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size) {
    std::string path;
    if (!key_path(key, nullptr, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    const Store store = load_store(RegistryFilePath()).store;
    auto k = store.find(path);
    if (k == store.end()) return ERROR_FILE_NOT_FOUND;
    // A null name means the unnamed value, written as "@" in the file.
    auto v = k->second.find(valueName ? valueName : "");
    if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
    // The size includes a terminator for strings only. "abc" as REG_SZ needs 4 bytes, and a DWORD
    // needs 4.
    DWORD needed = static_cast<DWORD>(v->second.bytes.size() + (v->second.type == REG_SZ ? 1 : 0));
    if (type) *type = v->second.type;
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (!size) return ERROR_INVALID_PARAMETER;
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, v->second.bytes.data(), v->second.bytes.size());
    // There is room for the terminator because needed counted it.
    if (v->second.type == REG_SZ) data[v->second.bytes.size()] = 0;
    *size = needed;
    return ERROR_SUCCESS;
}

long RegSetValueExA(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size) {
    std::string path;
    if (!key_path(key, nullptr, &path) || (!data && size)) return ERROR_INVALID_PARAMETER;
    Value v;
    v.type = type;
    v.bytes.assign(reinterpret_cast<const char*>(data), size);
    if (type == REG_SZ) {
        // The value is cut at the first NUL, so a size that counts the terminator is accepted.
        // "abc\0" with size 4 is stored as "abc".
        size_t nul = v.bytes.find('\0');
        if (nul != std::string::npos) v.bytes.resize(nul);
    }
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return modify_store([&](Store& store) -> long {
        // store[path] creates the key again if another process deleted it meanwhile.
        store[path][valueName ? valueName : ""] = v;
        return ERROR_SUCCESS;
    });
}

long RegDeleteValueA(HKEY key, const char* valueName) {
    std::string path;
    if (!key_path(key, nullptr, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return modify_store([&](Store& store) -> long {
        auto k = store.find(path);
        // A missing key or value gives ERROR_FILE_NOT_FOUND, and modify_store returns that without
        // writing.
        if (k == store.end() || !k->second.erase(valueName ? valueName : "")) return ERROR_FILE_NOT_FOUND;
        return ERROR_SUCCESS;
    });
}

long RegDeleteKeyA(HKEY root, const char* subKey) {
    std::string path;
    if (!key_path(root, subKey, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    return modify_store([&](Store& store) -> long {
        bool found = false;
        for (auto it = store.begin(); it != store.end();) {
            const std::string& p = it->first;
            // The comparison ignores case and stops at the backslash boundary. For path "R\a" it
            // removes "R\a" and "R\A\b", but not "R\ab".
            bool under = p.size() >= path.size() && strncasecmp(p.c_str(), path.c_str(), path.size()) == 0 &&
                         (p.size() == path.size() || p[path.size()] == '\\');
            if (under) {
                it = store.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        return found ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}
