#pragma once
// Writing this install's "uninstall.dat" and reading the head of an earlier
// installation's data file ("unins000.dat" preferred over "uninstall.dat").

#include <string>

#include "engine/uninstall_data.h"

// Starts a fresh install log, then writes "uninstall.dat" into the folder
// (UTF-16, "\" separators), logging each step.
void WriteUninstallData(const wchar_t* nativeFolder);

// The data file an earlier installation left in the folder, or empty when none.
std::wstring SelectUninstallDataFile(const std::wstring& folder);

// The two head fields of the earlier data file, converted to UTF-16; false
// when the folder holds no data file.
struct PreviousInstallNames {
    std::u16string identification;
    std::u16string name;
};
bool ReadPreviousInstallNames(const std::wstring& folder, PreviousInstallNames& names);
