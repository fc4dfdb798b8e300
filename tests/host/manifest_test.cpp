#include <cstring>
#include <set>
#include <string>

#include "manifest/install_manifest.h"
#include "tests/check.h"

TEST(NarrowTextsAreCodePage936) {
    CHECK(strcmp(installManifest.productName, "\xBF\xAD\xCE\xD6") == 0);  // 凯沃
    CHECK(strcmp(installManifest.shortcutName, "\xBF\xAD\xCE\xD6") == 0);
}

TEST(ListsHoldTheirEntries) {
    const auto& payload = installManifest.payloadFiles;
    CHECK(payload.count == 107);
    std::set<std::string> names;
    for (int i = 0; i < payload.count; ++i) {
        CHECK_AT(i, payload.entries[i][0] != '\0');
        names.insert(payload.entries[i]);
    }
    CHECK(names.size() == 107);
    CHECK(strcmp(payload.entries[4], "config/areavpnnode.txt") == 0);
    CHECK(strcmp(payload.entries[106], "kvweibo.dll") == 0);
    CHECK(installManifest.staleFiles.count == 33);
    CHECK(strcmp(installManifest.staleFiles.entries[32], "log/msghistory.data") == 0);
    CHECK(strcmp(installManifest.uninstallCommands.entries[1],
                 "VersionCollect.exe 89226557_2014/3.8450.21830 uninstall") == 0);
    CHECK(strcmp(installManifest.firstInstallCommands.entries[0],
                 "VersionCollect.exe 89226557_2014/3.8450.21830/0 install") == 0);
    CHECK(strcmp(installManifest.reinstallCommands.entries[0],
                 "VersionCollect.exe 89226557_2014/3.8450.21830/1 install") == 0);
}

TEST(ListsKeepTheirStoredShape) {
    // A count followed by exactly that many 260-byte entries.
    CHECK(sizeof(installManifest.staleFiles) == 4 + 33 * 260);
    CHECK(sizeof(installManifest.payloadFiles) == 4 + 107 * 260);
    CHECK(sizeof(installManifest.uninstallCommands) == 4 + 5 * 260);
    CHECK(sizeof(buildOptions.extraSoftwareNames) == 5 * 20);
    CHECK(sizeof(installDone) == 1);
}

TEST(BuildOptionsAreOffInTheProductBuild) {
    const BuildOptions zero = {};
    CHECK(memcmp(&buildOptions, &zero, sizeof zero) == 0);
    CHECK(installManifest.verifyPageUrl[0] == L'\0' && installManifest.verifyPageExtra[0] == L'\0');
}

TEST(LicencePageKeepsItsPath) {
    const std::string url = installManifest.licenceUrl;
    CHECK(url.size() > 18 && url.compare(url.size() - 18, 18, "/html/userduty.htm") == 0);
}
