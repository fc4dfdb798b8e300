#pragma once
// The uninstall's own events and commands, as "uninstall.dat" records them.

#include <string>
#include <vector>

// Reports the statistics tag of record 0 as the uninstall event
// ("<tag> uninstall") through the statistics reporter this program carries.
void ReportUninstallEvent(const std::string& statsTag);

// Runs each command record as a command line relative to the install folder
// (quoted program path, then its arguments), waiting a bounded time for each;
// a program that does not start is skipped. A program runs only when it is the
// file the install recorded at its name (engine/recorded_programs.h); another
// is not run, and the install log names it.
void RunUninstallCommands(const std::wstring& installFolder, const std::vector<std::string>& commands);
