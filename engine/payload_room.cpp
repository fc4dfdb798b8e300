#include "engine/payload_room.h"

#include <string>
#include <vector>

#include "engine/payload_rules.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

// Room an install's uninstall data file may take.
constexpr uint64_t kUninstallDataRoom = 64 * 1024;
constexpr uint64_t kUsualCluster = 4096;

}  // namespace

bool VolumeTakesPayload(const wchar_t* folder, uint64_t* needed) {
    if (needed) *needed = 0;
    wchar_t volume[kPathSize];
    if (!GetVolumePathNameW(folder, volume, kPathSize)) return true;
    ULARGE_INTEGER freeToCaller;
    if (!GetDiskFreeSpaceExW(volume, &freeToCaller, nullptr, nullptr)) return true;
    uint64_t cluster = kUsualCluster;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (GetDiskFreeSpaceW(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
        sectorsPerCluster && bytesPerSector) {
        cluster = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
    }
    const auto& list = installManifest.payloadFiles;
    std::vector<PlannedFile> files;
    for (int i = 0; i < list.count; ++i) {
        PlannedFile file;
        if (HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(kPayloadResourceBase + i), L"IKV")) {
            file.size = SizeofResource(nullptr, resource);
        }
        // What the earlier file at the name holds: a size looked up to count, never to change anything.
        wchar_t entry[kPathSize];
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (NarrowToWide(list.entries[i], entry, kPathSize) &&
            GetFileAttributesExW((std::wstring(folder) + L"\\" + entry).c_str(), GetFileExInfoStandard, &data) &&
            !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            file.replaces = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        }
        files.push_back(file);
    }
    if (needed) *needed = RoomNeeded(files, kUninstallDataRoom, cluster);
    return RoomSuffices(freeToCaller.QuadPart, files, kUninstallDataRoom, cluster);
}
