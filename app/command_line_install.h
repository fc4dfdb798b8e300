#pragma once
// The command-line install of forms A to E: no window; the install worker runs
// on its own thread while this thread polls installDone once a second.

#include <string>
#include <vector>

#include "app/command_line.h"

// Returns the process exit code, always 2.
int RunCommandLineInstall(RunForm form, const std::vector<std::u16string>& arguments);
