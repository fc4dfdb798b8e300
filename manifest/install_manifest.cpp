#include "install_manifest.h"

// The host of the product web site is a build setting.
#ifndef KELVOR_SITE_HOST
#define KELVOR_SITE_HOST "www.example.com"
#endif

const char kProductSiteUrl[] = "http://" KELVOR_SITE_HOST "/";

// Product builds leave both verification texts empty, so the wizard never shows
// the web page dialog. A test build names a page (KELVOR_TEST_VERIFY_PAGE) and
// uses it for both texts to run the wizard in verification mode.
#ifdef KELVOR_TEST_VERIFY_PAGE
#define KELVOR_VERIFY_PAGE_TEXT L"" KELVOR_TEST_VERIFY_PAGE
#else
#define KELVOR_VERIFY_PAGE_TEXT L""
#endif

InstallManifest installManifest = {
    /* createShortcuts */ true,
    /* installDir */ "{PROGRAMFILES}/kelvor",
    /* installFolderName */ "kelvor",
    /* windowTitle */ "kelvor_dlgj",
    /* licenceUrl */ "http://" KELVOR_SITE_HOST "/html/userduty.htm",
    /* productName */ "凯沃",
    /* shortcutName */ "凯沃",
    /* startInstallEvent */ KELVOR_STATS_TAG "/2 startinstall",
    /* cancelInstallEvent */ KELVOR_STATS_TAG "/3 cancelinstall",
    /* quickInstallEvent */ KELVOR_STATS_TAG "/4 quickinstall",
    /* autoRunEnabled */ true,
    /* launchAfterInstall */ true,
    /* uninstallProgram */ "Uninstall.exe",
    /* quietUninstallCommand */ "Uninstall.exe -s",
    /* verifyPageUrl */ KELVOR_VERIFY_PAGE_TEXT,
    /* verifyPageExtra */ KELVOR_VERIFY_PAGE_TEXT,
    /* staleFiles: an entry ending in "/" is a folder removed with its contents */
    {kStaleFileCount,
     {"special.txt", "uninstall.exe", "unins000.exe", "uninstall.dll", "ver",
      "config/webmoduleurl.txt", "special_other.txt", "tmp/lastgamesused.txt",
      "tmp/zazorerorsetting.txt", "tmp/lsp.txt", "top.bmp", "bg.bmp", "toppic.bmp",
      "uninstall.dat", "uninstall.dll", "unins000.exe", "hconn", "uninstall.exe",
      "uninstall.kv", "UninstallLsp.exe", "config/", "data/", "gamelogo/", "linkicons/",
      "tmp/", "skin/", "log/", "log/error.log", "log/crach.dmp", "log/jsqlog.txt",
      "log/display.html", "log/htmlmsg.data", "log/msghistory.data"}},
    /* uninstallCommands: entry 0 is the statistics tag, 1 to 4 the uninstaller's commands */
    {kUninstallCommandCount,
     {KELVOR_STATS_TAG, "VersionCollect.exe " KELVOR_STATS_TAG " uninstall", "uninstallLsp.exe",
      "ZIDuver.exe uninstall_icon", "ZIDuver64.exe uninstall_icon"}},
    /* firstInstallCommands */ {1, {"VersionCollect.exe " KELVOR_STATS_TAG "/0 install"}},
    /* reinstallCommands */ {1, {"VersionCollect.exe " KELVOR_STATS_TAG "/1 install"}},
    /* payloadFiles */
    {kPayloadFileCount, {
#define KELVOR_PAYLOAD(path) path,
#define KELVOR_PAYLOAD_ABSENT(path) path,
#include "payload_table.def"
#undef KELVOR_PAYLOAD
#undef KELVOR_PAYLOAD_ABSENT
    }},
};

std::atomic<bool> installDone{false};
