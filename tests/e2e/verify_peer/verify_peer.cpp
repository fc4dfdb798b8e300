// Posts a message to the web page dialog of a running interactive installer,
// as any program on the desktop can: it finds the welcome page by its window
// property and the dialog among its children by its window name.
//   verify_peer post NAME MSG WPARAM LPARAM  prints "posted", or "none" (exit 1)
//                                           when no page with such a child exists
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// The installer's mark as other programs know it, written out here rather
// than taken from the installer's sources.
const wchar_t kInstallerMark[] = L"{C1C34E82-35D5-4AE9-B1E5-5CBA8903B15E}";

BOOL CALLBACK FindMarked(HWND window, LPARAM found) {
    if (GetPropW(window, kInstallerMark) != window) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

DWORD Number(const wchar_t* text) { return static_cast<DWORD>(wcstoul(text, nullptr, 0)); }

int PostToDialog(const wchar_t* name, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND page = nullptr;
    EnumWindows(FindMarked, reinterpret_cast<LPARAM>(&page));
    HWND dialog = page ? FindWindowExW(page, nullptr, L"#32770", name) : nullptr;
    if (!dialog || !PostMessageW(dialog, message, wParam, lParam)) {
        std::printf("none\n");
        return 1;
    }
    std::printf("posted\n");
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 6 && std::wstring(argv[1]) == L"post")
        return PostToDialog(argv[2], Number(argv[3]), Number(argv[4]), static_cast<LPARAM>(wcstol(argv[5], nullptr, 0)));
    std::fprintf(stderr, "usage: verify_peer post NAME MSG WPARAM LPARAM\n");
    return 64;
}
