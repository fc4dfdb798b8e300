// Build Options of the test installer "installer-test-options.exe": every
// command line installs silently into the default folder, and the install
// ends with the question whether to create desktop and taskbar shortcuts.
#include "manifest/install_manifest.h"

BuildOptions buildOptions = {
    /* extraSoftwareShown */ 0,
    /* hideShortcutOption */ false,
    /* hideAutoRunOption */ false,
    /* forceSilentInstall */ true,
    /* askShortcutsAfterSilent */ true,
    /* extraSoftwareEnabled */ {},
    /* extraSoftwareNames */ {},
    /* extraSoftwareCommands */ {},
    /* extraSoftwareStatsTags */ {},
};
