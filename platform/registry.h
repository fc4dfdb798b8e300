#pragma once
// Registry access of the installer: always the 32-bit view, so that a 64-bit
// Windows keeps the installer's keys where a 32-bit client looks for them.

#include <windows.h>

// Whether the key opens for reading.
bool RegistryKeyOpens(HKEY root, const wchar_t* path);
