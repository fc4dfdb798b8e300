// Build Options of the test installer "installer-test-offers.exe": two
// extra-software offers on the custom page. The wizard stays interactive (a
// forced silent install would never show the page). Each offer's command runs
// the sample VersionCollect.exe of the payload, which logs its arguments, so a
// test can tell which offer ran; a declined offer is reported with its tag.
#include "manifest/install_manifest.h"

BuildOptions buildOptions = {
    /* extraSoftwareShown */ 0,
    /* hideShortcutOption */ false,
    /* hideAutoRunOption */ false,
    /* forceSilentInstall */ false,
    /* askShortcutsAfterSilent */ false,
    /* extraSoftwareEnabled */ {1, 1},
    /* extraSoftwareNames: at most 19 bytes in code page 936 */ {"凯沃游戏助手", "凯沃网络测速"},
    /* extraSoftwareCommands */
    {"VersionCollect.exe " KELVOR_STATS_TAG "/5 addsoftware", "VersionCollect.exe " KELVOR_STATS_TAG "/6 addsoftware"},
    /* extraSoftwareStatsTags */ {KELVOR_STATS_TAG "/5", KELVOR_STATS_TAG "/6"},
};
