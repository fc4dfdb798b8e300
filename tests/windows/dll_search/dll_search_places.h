#pragma once
// The exit codes of dll_search_child.exe: where the DLL it loaded came from.
constexpr int kNotLoaded = 1;
constexpr int kFromOwnFolder = 10;      // the planted DLL beside the program
constexpr int kFromSystemFolder = 20;
constexpr int kFromWindowsFolder = 30;  // elsewhere below the Windows folder: a side-by-side assembly
constexpr int kFromElsewhere = 40;
