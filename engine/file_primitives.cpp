#include "file_primitives.h"

#include <windows.h>

#include <cwchar>
#include <string>

#include "engine/install_log.h"
#include "manifest/install_manifest.h"

namespace {

// True only when every byte reached the file; a short write is a failure.
bool WriteAll(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

bool IsExistingFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// One pass over the separators of one kind: each prefix is created after its parent.
bool CreateFoldersAt(const std::wstring& path, wchar_t separator, bool logFailure) {
    for (size_t k = 0; k < path.size(); ++k) {
        if (path[k] != separator) continue;
        const std::wstring prefix = path.substr(0, k);
        // An empty prefix or one of separators only (a rooted or network path) names no folder to make.
        if (prefix.find_first_not_of(L"/\\") == std::wstring::npos) continue;
        if (IsExistingFolder(prefix)) continue;
        if (!CreateDirectoryW(prefix.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            if (logFailure) AppendLogLine(prefix.c_str(), static_cast<int>(error));
            return false;
        }
    }
    return true;
}

bool IsLink(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool RemoveLink(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // A folder link goes with RemoveDirectoryW, a file link with DeleteFileW:
    // either removes the link itself, never what it points at.
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path) : DeleteFileW(path);
}

}  // namespace

bool WriteResourceFile(int number, const wchar_t* type, const wchar_t* path) {
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(number), type);
    if (!resource) {
        // This build has no such resource (payload entry 4): the file is left empty.
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return true;
    }
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(nullptr, resource);
    if (!bytes && size) return false;

    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Straight from the mapped resource, in one write call.
    const bool written = WriteAll(file, bytes, size);
    CloseHandle(file);
    return written;
}

bool CreateParentFolders(const wchar_t* path) {
    const std::wstring text = path;
    return CreateFoldersAt(text, L'/', true) && CreateFoldersAt(text, L'\\', false);
}

void DeleteFolderTree(const wchar_t* path) {
    if (IsLink(path)) {
        RemoveLink(path);
        return;
    }
    const std::wstring base = std::wstring(path) + L"/";
    const std::wstring pattern = base + L"*.*";
    WIN32_FIND_DATAW entry;
    HANDLE search = pattern.size() < kPathSize ? FindFirstFileW(pattern.c_str(), &entry) : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring child = base + entry.cFileName;
            if (child.size() >= kPathSize) continue;  // a path Windows could not take is left alone
            const bool isFolder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
            const bool isLink = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
            if (isFolder && isLink) {
                RemoveDirectoryW(child.c_str());
            } else if (isFolder) {
                if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0) {
                    DeleteFolderTree(child.c_str());
                }
            } else {
                DeleteFileW(child.c_str());  // a file link goes as a link
            }
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    // The folder about to go must not be the current directory.
    SetCurrentDirectoryW(L"C:");
    RemoveDirectoryW(path);
}
