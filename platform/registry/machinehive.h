// The machine-wide part of HKEY_CLASSES_ROOT: class registrations written once at install
// (by "regsvr --machine") into a registry database every user can read, merged under each
// user's own HKEY_CLASSES_ROOT so that an installed program finds its components without a
// per-user step. The user's own entries win over the machine's.
//
// The machine hive is the database at $VARNELO_MACHINE_REGISTRY when that variable is set,
// else "machine-registry.db" in the folder of the registry library itself
// (<prefix>/lib/varnelo when installed), so an installed copy finds its own wherever its
// prefix is. Only its HKEY_CLASSES_ROOT is consulted, and only read.
#pragma once

#include <string>
#include <vector>

#include "platform/registry/registry.h"

/// The machine hive's database file.
std::string RegistryMachineHivePath();

/// Reads value name (null: the default value) of subKey below HKEY_CLASSES_ROOT: the user's
/// value when the user's registry has it, else the machine hive's. ERROR_FILE_NOT_FOUND when
/// neither has it; a failure reading the user's registry is returned as it is.
LSTATUS RegQueryClassesRootValue(const char16_t* subKey, const char16_t* name, DWORD* type,
                                 std::vector<unsigned char>* data);
