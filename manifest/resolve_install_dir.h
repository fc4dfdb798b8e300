#pragma once
// Turns the install folder template ("{PROGRAMFILES}/kelvor") into an absolute
// path. The rule is portable; the sources of the variable and the current
// directory are handed in, so that Windows and the tests can supply them.

#include "install_manifest.h"

struct InstallDirSources {
    // Each writes code page 936 text (terminator included, at most kPathSize
    // bytes) into out and returns true; false when there is no such text:
    // the variable is missing, or its value does not fit or has no code page 936 form.
    bool (*readVariable)(const char* name, char* out);
    bool (*readCurrentDirectory)(char* out);
};

// The folder used when the variable cannot be read.
constexpr char kFallbackInstallDir[] = "C:\\program files\\kelvor";

void ResolveInstallDirFrom(char* installDir, const InstallDirSources& sources);
