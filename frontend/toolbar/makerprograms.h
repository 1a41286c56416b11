// The maker's other programs that the toolbar offers, and which of them are installed.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

struct TMakerProgram {
    std::int32_t productNumber; ///< the program's number in the maker's numbering
    const char16_t* name;
};

/// Every program of the maker that the toolbar can offer, in menu order.
const std::vector<TMakerProgram>& MakerPrograms();

/// The product key of a program under HKEY_CURRENT_USER: "SOFTWARE\Varnelo\" + name.
QString ProgramKey(const TMakerProgram& program);

/// Whether a program is installed for this user: its installer leaves the value "Version"
/// under its product key.
bool IsProgramInstalled(const TMakerProgram& program);
