#pragma once
// The compiled-in record that defines the product, the Build Options and the
// completion flag of the install. Plain data: every part of the installer reads
// and writes the fields directly. Narrow texts are code page 936.

#include <atomic>
#include <cstdint>

#include "product_version.h"

constexpr int kPathSize = 260;  // MAX_PATH, terminator included

// A list as stored in the manifest: a count followed by exactly that many
// NUL-padded 260-byte entries. Entries are relative to the install folder and
// use "/" as the folder separator.
template <int N>
struct PathList {
    int32_t count;
    char entries[N][kPathSize];
};

constexpr int kStaleFileCount = 33;
constexpr int kUninstallCommandCount = 5;
constexpr int kPayloadFileCount = 107;
constexpr int kPayloadResourceBase = 5000;  // entry i is resource "IKV" 5000 + i

struct InstallManifest {
    bool createShortcuts;
    char installDir[kPathSize];
    const char* installFolderName;
    const char* windowTitle;
    const char* licenceUrl;
    const char* productName;
    const char* shortcutName;
    const char* startInstallEvent;
    const char* cancelInstallEvent;
    const char* quickInstallEvent;
    bool autoRunEnabled;
    bool launchAfterInstall;
    const char* uninstallProgram;
    const char* quietUninstallCommand;
    const wchar_t* verifyPageUrl;
    const wchar_t* verifyPageExtra;
    PathList<kStaleFileCount> staleFiles;
    PathList<kUninstallCommandCount> uninstallCommands;
    PathList<1> firstInstallCommands;
    PathList<1> reinstallCommands;
    PathList<kPayloadFileCount> payloadFiles;
};

constexpr int kExtraSoftwareSlots = 5;

struct BuildOptions {
    int32_t extraSoftwareShown;  // run-time: check boxes the custom page created
    bool hideShortcutOption;
    bool hideAutoRunOption;
    bool forceSilentInstall;
    bool askShortcutsAfterSilent;
    int32_t extraSoftwareEnabled[kExtraSoftwareSlots];
    char extraSoftwareNames[kExtraSoftwareSlots][20];
    char extraSoftwareCommands[kExtraSoftwareSlots][1000];
    char extraSoftwareStatsTags[kExtraSoftwareSlots][1000];
};

// The statistics tag that recurs in the event arguments and commands.
#define KELVOR_STATS_TAG "89226557_2014/" KELVOR_VERSION_TEXT

// The product web site: the uninstall entry's information links (a build setting).
extern const char kProductSiteUrl[];

extern InstallManifest installManifest;
extern BuildOptions buildOptions;

// Raised once, as the install worker's last act; polled by its starters.
extern std::atomic<bool> installDone;
