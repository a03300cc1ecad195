// Registry values, kept per user in a text file (QVAUTH_REGISTRY_FILE, else "qvauth/registry" under the XDG
// config folder). Key paths compare without regard to case, as on Windows; results are Windows error codes.
// The file follows the rules of a profile: only a regular file is read, and only its first megabyte; one
// that is not read whole is never written; each change holds the folder lock of file_lock.h from its read
// to the atomic replacement of the file (through a symbolic link, which stays).
#pragma once

#include "wintypes.h"

#include <string>

typedef struct registry_key_handle* HKEY;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000003u)))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

long RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, DWORD access, HKEY* result);
long RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result);
long RegCloseKey(HKEY key);
// Reads a value. With data null only the type and size are returned. A value larger than *size gives
// ERROR_MORE_DATA with the needed size in *size. String values include their terminator in the size.
long RegQueryValueExA(HKEY key, const char* valueName, DWORD* type, BYTE* data, DWORD* size);
long RegSetValueExA(HKEY key, const char* valueName, DWORD type, const BYTE* data, DWORD size);
long RegDeleteValueA(HKEY key, const char* valueName);
// Deletes a key and everything under it.
long RegDeleteKeyA(HKEY root, const char* subKey);

// Where the values are kept (for tests and diagnostics).
std::string RegistryFilePath();
