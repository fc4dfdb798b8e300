#pragma once
// The extra-software offers of the Build Options after the install: an
// accepted offer is run, an offer shown but declined is reported to the
// statistics. The rule is portable; running and reporting are handed in.

#include <functional>

#include "manifest/install_manifest.h"

struct ExtraSoftwareActions {
    // Runs a narrow command line (quoted program path, then its arguments).
    std::function<void(const char* commandLine)> run;
    // Reports a statistics event argument through the reporter, temporary-file prefix "Col".
    std::function<void(const char* eventArgument)> reportDeclined;
};

// For offer 0 to 4: an accepted offer runs from installDir (a plain path
// without a trailing separator); else the walk stops at the first offer not
// shown; else the offer's tag followed by " canceladdsoftware" is reported.
// An offer whose command does not fit the narrow buffer is not run.
void RunExtraSoftwareWith(const BuildOptions& options, const char* installDir, const ExtraSoftwareActions& actions);
