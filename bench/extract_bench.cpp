// Times the install's payload step alone, in process: for every payload
// table entry the folders below the held install folder and the write of its
// resource under a temporary name, then the pass that renames them all into
// place (also timed alone), the same calls the install worker makes; against the same files written by their paths
// (folders made by path, each file created over its name), and against
// CopyFileW of the same files. The first two alternate which goes first.
// Usage: extract_bench OURS_FOLDER BY_PATH_FOLDER COPY_FOLDER SOURCE_FOLDER ROUND
// Prints "check <seconds>" (the payload check alone, first), "extract <seconds>",
// "bypath <seconds>", "renamepass <seconds>" and "copyfile <seconds>".
#include <windows.h>

#include <cstdio>
#include <string>

#include "engine/file_primitives.h"
#include "engine/install_folder.h"
#include "engine/install_folder_rules.h"
#include "engine/payload_check.h"
#include "engine/staged_payload.h"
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

// The install's way: every file staged under a temporary name relative to its
// held folder, then all renamed over their names in one pass (timed on its own too).
double WriteHeld(const wchar_t* target, double& renamePass) {
    LARGE_INTEGER start, staged, end;
    QueryPerformanceCounter(&start);
    HeldFolder root;
    if (HoldInstallFolder(target, root) != ERROR_SUCCESS) return -1;
    char folder[kPathSize];
    if (!WideToNarrowExact(target, folder, kPathSize - 1)) return -1;
    for (char* c = folder; *c; ++c) {
        if (*c == '\\') *c = '/';
    }
    strcat(folder, "/");
    StagedPayload payload(root, folder);
    if (!payload.StageAll()) return -1;
    QueryPerformanceCounter(&staged);
    payload.RenameAll();
    QueryPerformanceCounter(&end);
    renamePass = Seconds(staged, end);
    return Seconds(start, end);
}

// The same files by their paths: each created over its name.
double WriteByPath(const wchar_t* target) {
    char folder[kPathSize];
    if (!WideToNarrowExact(target, folder, kPathSize - 1)) return -1;
    strcat(folder, "/");
    const auto& list = installManifest.payloadFiles;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    CreateParentFolders((std::wstring(target) + L"\\").c_str());  // the folders above it, as the install makes them
    for (int i = 0; i < list.count; ++i) {
        char path[kPathSize];
        wchar_t widePath[kPathSize];
        if (!JoinInstallPath(path, folder, list.entries[i], false) || !NarrowToWide(path, widePath, kPathSize)) continue;
        CreateParentFolders(widePath);
        WriteResourceFile(kPayloadResourceBase + i, L"IKV", widePath);
    }
    QueryPerformanceCounter(&end);
    return Seconds(start, end);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: extract_bench OURS_FOLDER BY_PATH_FOLDER COPY_FOLDER SOURCE_FOLDER ROUND\n");
        return 64;
    }
    // The payload check first, as the installer runs it: over pages of the image not yet touched.
    LARGE_INTEGER checkStart, checkEnd;
    QueryPerformanceCounter(&checkStart);
    const DWORD verdict = CheckPayloadNow();
    QueryPerformanceCounter(&checkEnd);
    if (verdict != ERROR_SUCCESS) return 3;
    std::printf("check %.6f\n", Seconds(checkStart, checkEnd));

    double held = 0, byPath = 0, renamePass = 0;
    if (_wtoi(argv[5]) % 2 == 0) {
        held = WriteHeld(argv[1], renamePass);
        byPath = WriteByPath(argv[2]);
    } else {
        byPath = WriteByPath(argv[2]);
        held = WriteHeld(argv[1], renamePass);
    }
    if (held < 0 || byPath < 0) return 2;
    std::printf("extract %.6f\n", held);
    std::printf("bypath %.6f\n", byPath);
    std::printf("renamepass %.6f\n", renamePass);

    const auto& list = installManifest.payloadFiles;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < list.count; ++i) {
        wchar_t entry[kPathSize];
        NarrowToWide(list.entries[i], entry, kPathSize);
        const std::wstring source = WithSeparators(std::wstring(argv[4]) + L"\\" + entry);
        const std::wstring target = WithSeparators(std::wstring(argv[3]) + L"\\" + entry);
        if (GetFileAttributesW(source.c_str()) == INVALID_FILE_ATTRIBUTES) continue;  // entry 4 has no file
        CreateParentFolders(target.c_str());
        CopyFileW(source.c_str(), target.c_str(), FALSE);
    }
    QueryPerformanceCounter(&end);
    std::printf("copyfile %.6f\n", Seconds(start, end));
    return 0;
}
