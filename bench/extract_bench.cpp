// Times the install's payload step alone, in process: for every payload
// table entry the folders its path needs and the write of its resource, the
// same calls the install worker makes, against CopyFileW of the same files.
// Usage: extract_bench OURS_FOLDER COPY_FOLDER SOURCE_FOLDER
// Prints "extract <seconds>" and "copyfile <seconds>".
#include <windows.h>

#include <cstdio>
#include <string>

#include "engine/file_primitives.h"
#include "engine/install_folder_rules.h"
#include "manifest/install_manifest.h"
#include "platform/code_page.h"

namespace {

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

std::wstring WithSeparators(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: extract_bench OURS_FOLDER COPY_FOLDER SOURCE_FOLDER\n");
        return 64;
    }
    char folder[kPathSize];
    if (!WideToNarrowExact(argv[1], folder, kPathSize - 1)) return 2;
    strcat(folder, "/");
    const auto& list = installManifest.payloadFiles;

    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < list.count; ++i) {
        char path[kPathSize];
        wchar_t widePath[kPathSize];
        if (!JoinInstallPath(path, folder, list.entries[i], false) || !NarrowToWide(path, widePath, kPathSize)) continue;
        CreateParentFolders(widePath);
        WriteResourceFile(kPayloadResourceBase + i, L"IKV", widePath);
    }
    QueryPerformanceCounter(&end);
    std::printf("extract %.6f\n", Seconds(start, end));

    QueryPerformanceCounter(&start);
    for (int i = 0; i < list.count; ++i) {
        wchar_t entry[kPathSize];
        NarrowToWide(list.entries[i], entry, kPathSize);
        const std::wstring source = WithSeparators(std::wstring(argv[3]) + L"\\" + entry);
        const std::wstring target = WithSeparators(std::wstring(argv[2]) + L"\\" + entry);
        if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) continue;  // entry 4 has no file
        CreateParentFolders(target.c_str());
        CopyFileW(source.c_str(), target.c_str(), FALSE);
    }
    QueryPerformanceCounter(&end);
    std::printf("copyfile %.6f\n", Seconds(start, end));
    return 0;
}
