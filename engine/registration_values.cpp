#include "registration_values.h"

#include <cstring>

const char kUninstallBranch[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kProductKey[] = "SOFTWARE\\tarbe\\kelvor";
const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";

namespace {

const char kPublisher[] = "凯沃网络科技股份有限公司";

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

RegistryRoot RegistryRootFromName(const char* rootName) {
    if (strcmp(rootName, "HKCR") == 0) return RegistryRoot::ClassesRoot;
    if (strcmp(rootName, "HKCU") == 0) return RegistryRoot::CurrentUser;
    if (strcmp(rootName, "HKU") == 0) return RegistryRoot::Users;
    if (strcmp(rootName, "HKCC") == 0) return RegistryRoot::CurrentConfig;
    return RegistryRoot::LocalMachine;
}

std::vector<RegistryRow> BuildRegistrationRows(const InstallManifest& manifest, const char* siteUrl) {
    const std::string folder(manifest.installDir, strnlen(manifest.installDir, kPathSize));
    const std::string entry = std::string(kUninstallBranch) + manifest.productName;
    const std::string client = folder + "\\kelvor.exe";

    // The quiet command: up to its first blank the program, from that blank on its arguments.
    const std::string quiet = manifest.quietUninstallCommand;
    const size_t blank = quiet.find(' ');
    const std::string quietProgram = quiet.substr(0, blank);
    const std::string quietArguments = blank == std::string::npos ? std::string() : quiet.substr(blank);

    std::vector<RegistryRow> rows = {
        {entry, "DisplayName", manifest.productName},
        {entry, "InstallLocation", folder},
        {entry, "UninstallString", Quoted(folder + "\\" + manifest.uninstallProgram)},
        {entry, "QuietUninstallString", Quoted(folder + "\\" + quietProgram) + quietArguments},
        {entry, "DisplayIcon", client},
        {kProductKey, "path", client},
        {entry, "Publisher", kPublisher},
        {entry, "URLInfoAbout", siteUrl},
        {entry, "URLUpdateInfo", siteUrl},
        {entry, "HelpLink", siteUrl},
    };
    if (manifest.autoRunEnabled) rows.push_back({kRunKey, "kelvor", Quoted(client)});
    return rows;
}

std::string FormatRegistryLogLines(long createStatus, long setStatus, const std::string& text936,
                                   unsigned long textUnits) {
    std::string lines;
    if (createStatus != 0) {
        lines += "create key error " + std::to_string(createStatus) + "\r\n";
    } else if (setStatus != 0) {
        lines += "set key error " + std::to_string(setStatus) + "\r\n";
    }
    lines += "value data: " + text936 + "\r\n";
    lines += "len :" + std::to_string(textUnits) + "\r\n";
    return lines;
}
