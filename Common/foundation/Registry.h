// Named string settings in two hives, the current user's and the machine's,
// stored as configuration text:
//
//   key "SOFTWARE/Brantwick/Marovia2" {
//   "HomePath" "/opt/Brantwick/Marovia"
//   }
//
// User hive: $XDG_CONFIG_HOME/Brantwick/registry.txt (~/.config/…); machine
// hive: /etc/xdg/Brantwick/registry.txt. With MAROVIA_REGISTRY_DIR set, the
// hives are <dir>/user/registry.txt and <dir>/machine/registry.txt instead
// (tests). Key paths use "/" (or "\") between key names; key and value names
// compare without ASCII case. A write takes a lock file beside the hive,
// reads the hive afresh, and replaces it with a temporary file in one rename,
// so processes never lose each other's values and a crash never leaves half
// a hive. Where the user may not write the machine hive (anyone but root),
// machine settings are written into the user's virtual store instead
// (<user hive folder>/VirtualStore/registry.txt), and a machine setting the
// machine hive lacks is read from there: a user's own install of the
// programs finds what it wrote, a system-wide one overrides it.
//
// Scopes:      read                        write
//   0          machine                     machine
//   1          user                        user
//   2          machine, then user          machine
//   3          user, then machine          user
//   4          (as 2)                      machine, then the user's value is deleted
//   5          (as 3)                      user, then the machine's value is deleted
#pragma once

#include <optional>
#include <string>

// The folder of the user's hive: the user's settings folder (the instrument
// keeps further settings there, such as its trusted library keys). Empty when
// no home is known.
std::string registryUserFolder();

// Sets up the program's key: with none, the first call of the process takes
// the text of string resource "1" (else "SOFTWARE/Brantwick/Grandelle/Gorviks");
// with a key, that key. Every call counts one user. Answers the integer value
// of string resource "2" (0 when there is none).
int registryKeySetup(const char* key = nullptr);
// Drops one user; the last one forgets the key.
void registryKeyRelease();
// The program's key (set up on demand when no user holds it).
std::string registryProgramKey();

// The string value under the key (the program's key when null), or none. The
// view (32-bit or native registry view) has no meaning here and is ignored.
std::optional<std::string> registryRead(int scope, const char* name, const char* keyPath = nullptr, int view = 0);
// registryRead with scope 3 under the program's key.
std::optional<std::string> registryReadString(const char* name);

// Writes the value, creating missing keys; a null or empty value deletes the
// value instead (so "" cannot be stored). True when the first write of the
// scope succeeded (deleting a value that is not there succeeds).
bool registryWrite(int scope, const char* name, const char* value, const char* keyPath = nullptr, int view = 0);

// A machine setting of a per-user install: written into the user's virtual
// store, also where the user could write the machine hive (root), so that a
// per-user install never changes what other users read. A machine hive that
// holds the value still takes precedence when it is read.
bool registryWriteVirtualStore(const char* name, const char* value, const char* keyPath);
