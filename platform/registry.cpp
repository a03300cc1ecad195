#include "registry.h"

#include "atomic_file.h"
#include "paths.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

struct registry_key_handle {
    std::string path; // full path, root name first
};

namespace {

struct Value {
    DWORD type = REG_SZ;
    std::string bytes; // string values without terminator
};

struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

using Key = std::map<std::string, Value, CaseLess>;
using Store = std::map<std::string, Key, CaseLess>;

std::mutex g_registryMutex;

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
    std::string path = base;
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
    if (!key) return false;
    std::string base = is_root(key) ? std::string(root_name(key)) : key->path;
    *out = join_path(base, subKey);
    return true;
}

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
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == '0' ? '\0' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// File form: "[key path]" lines, then "name=type:value" lines; "@" is the unnamed value.
Store load_store() {
    Store store;
    std::ifstream in(RegistryFilePath(), std::ios::binary);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[' && line.back() == ']') {
            current = line.substr(1, line.size() - 2);
            store[current];
            continue;
        }
        size_t eq = line.find('=');
        size_t colon = eq == std::string::npos ? eq : line.find(':', eq);
        if (current.empty() || colon == std::string::npos) continue;
        std::string name = unescape(line.substr(0, eq));
        if (name == "@") name.clear();
        std::string type = line.substr(eq + 1, colon - eq - 1);
        Value v;
        v.type = type == "dword" ? REG_DWORD : type == "hex" ? REG_BINARY : REG_SZ;
        v.bytes = unescape(line.substr(colon + 1));
        if (v.type == REG_DWORD) {
            uint32_t n = static_cast<uint32_t>(std::strtoul(v.bytes.c_str(), nullptr, 16));
            v.bytes.assign(reinterpret_cast<const char*>(&n), 4);
        }
        store[current][name] = v;
    }
    return store;
}

long save_store(const Store& store) {
    std::ostringstream out;
    for (const auto& [path, key] : store) {
        out << '[' << path << "]\n";
        for (const auto& [name, v] : key) {
            out << (name.empty() ? std::string("@") : escape(name)) << '=';
            if (v.type == REG_DWORD) {
                uint32_t n = 0;
                std::memcpy(&n, v.bytes.data(), v.bytes.size() < 4 ? v.bytes.size() : 4);
                char hex[16];
                std::snprintf(hex, sizeof hex, "%08x", n);
                out << "dword:" << hex << '\n';
            } else {
                out << (v.type == REG_BINARY ? "hex:" : "sz:") << escape(v.bytes) << '\n';
            }
        }
    }
    return WriteFileAtomically(RegistryFilePath(), out.str()) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

HKEY new_handle(const std::string& path) {
    return new registry_key_handle{path};
}

} // namespace

std::string RegistryFilePath() {
    const char* env = std::getenv("QVAUTH_REGISTRY_FILE");
    if (env && *env) return env;
    return UserConfigDir() + "/registry";
}

long RegOpenKeyExA(HKEY root, const char* subKey, DWORD, DWORD, HKEY* result) {
    std::string path;
    if (!result || !key_path(root, subKey, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Store store = load_store();
    if (!store.count(path)) return ERROR_FILE_NOT_FOUND;
    *result = new_handle(path);
    return ERROR_SUCCESS;
}

long RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result) {
    std::string path;
    if (!result || !key_path(root, subKey, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Store store = load_store();
    if (!store.count(path)) {
        store[path];
        long rc = save_store(store);
        if (rc != ERROR_SUCCESS) return rc;
    }
    *result = new_handle(path);
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
    if (!key) return ERROR_INVALID_HANDLE;
    if (!is_root(key)) delete key;
    return ERROR_SUCCESS;
}

long RegQueryValueExA(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size) {
    std::string path;
    if (!key_path(key, nullptr, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Store store = load_store();
    auto k = store.find(path);
    if (k == store.end()) return ERROR_FILE_NOT_FOUND;
    auto v = k->second.find(valueName ? valueName : "");
    if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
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
    if (v->second.type == REG_SZ) data[v->second.bytes.size()] = 0;
    *size = needed;
    return ERROR_SUCCESS;
}

long RegSetValueExA(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size) {
    std::string path;
    if (!key_path(key, nullptr, &path) || (!data && size)) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Store store = load_store();
    Value v;
    v.type = type;
    v.bytes.assign(reinterpret_cast<const char*>(data), size);
    if (type == REG_SZ) {
        size_t nul = v.bytes.find('\0');
        if (nul != std::string::npos) v.bytes.resize(nul);
    }
    store[path][valueName ? valueName : ""] = v;
    return save_store(store);
}

long RegDeleteValueA(HKEY key, const char* valueName) {
    std::string path;
    if (!key_path(key, nullptr, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Store store = load_store();
    auto k = store.find(path);
    if (k == store.end() || !k->second.erase(valueName ? valueName : "")) return ERROR_FILE_NOT_FOUND;
    return save_store(store);
}

long RegDeleteKeyA(HKEY root, const char* subKey) {
    std::string path;
    if (!key_path(root, subKey, &path)) return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    Store store = load_store();
    bool found = false;
    for (auto it = store.begin(); it != store.end();) {
        const std::string& p = it->first;
        bool under = p.size() >= path.size() && strncasecmp(p.c_str(), path.c_str(), path.size()) == 0 &&
                     (p.size() == path.size() || p[path.size()] == '\\');
        if (under) {
            it = store.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    if (!found) return ERROR_FILE_NOT_FOUND;
    return save_store(store);
}
