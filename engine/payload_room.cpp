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

namespace {

// What the volume of folder has free and its cluster size, and what the
// payload writes there; false when the volume tells nothing.
bool PlanPayload(const wchar_t* folder, uint64_t& freeBytes, uint64_t& cluster, std::vector<PlannedFile>& files) {
    wchar_t volume[kPathSize];
    if (!GetVolumePathNameW(folder, volume, kPathSize)) return false;
    ULARGE_INTEGER freeToCaller;
    if (!GetDiskFreeSpaceExW(volume, &freeToCaller, nullptr, nullptr)) return false;
    freeBytes = freeToCaller.QuadPart;
    cluster = kUsualCluster;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (GetDiskFreeSpaceW(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
        sectorsPerCluster && bytesPerSector) {
        cluster = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
    }
    const auto& list = installManifest.payloadFiles;
    files.clear();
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
    return true;
}

}  // namespace

bool VolumeTakesPayload(const wchar_t* folder, uint64_t* needed) {
    if (needed) *needed = 0;
    uint64_t freeBytes = 0, cluster = 0;
    std::vector<PlannedFile> files;
    if (!PlanPayload(folder, freeBytes, cluster, files)) return true;
    if (needed) *needed = RoomNeeded(files, kUninstallDataRoom, cluster);
    return RoomSuffices(freeBytes, files, kUninstallDataRoom, cluster);
}

PayloadRoom VolumeRoomFor(const wchar_t* folder) {
    uint64_t freeBytes = 0, cluster = 0;
    std::vector<PlannedFile> files;
    if (!PlanPayload(folder, freeBytes, cluster, files)) return PayloadRoom::Beside;
    return RoomFor(freeBytes, files, kUninstallDataRoom, cluster);
}
