// The stack guard of a hardened program (runtime/stack_guard.c): set at
// start, by the loader or by the program, and a smashed frame ends the
// process at once. Built twice: linked as the installer is, by LLVM's linker,
// which writes the load configuration into the image, and by GNU ld, which
// does not.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/check.h"

extern "C" uintptr_t __stack_chk_guard;

namespace {

#ifdef _WIN64
constexpr uintptr_t kDefaultCookie = 0x00002B992DDFA232ull;
#else
constexpr uintptr_t kDefaultCookie = 0xBB40E64Eu;
#endif
constexpr const wchar_t* kSmashArgument = L" --smash-a-frame";

// Writes count bytes into an 8-byte buffer, through a pointer the compiler
// cannot trace back to it, so that it neither sees the overrun coming nor
// cuts the loop short.
__attribute__((noinline)) int FillBuffer(volatile size_t count) {
    char buffer[8];
    char* bytes = buffer;
    __asm__ volatile("" : "+r"(bytes));
    for (size_t i = 0; i < count; ++i) bytes[i] = 'x';
    __asm__ volatile("" : : "r"(bytes) : "memory");
    return buffer[0];
}

// The child run of this program: it smashes its own frame before any test runs.
const int smashed = [] {
    const wchar_t* line = GetCommandLineW();
    const size_t length = wcslen(line), argument = wcslen(kSmashArgument);
    if (length >= argument && wcscmp(line + length - argument, kSmashArgument) == 0) {
        FillBuffer(64);
        ExitProcess(0);  // never reached: the guard ended the process
    }
    return 0;
}();

// The security cookie the loader set, as this image's load configuration names it.
const void* CookieOfThisImage() {
    auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_LOAD_CONFIG];
    if (!entry.VirtualAddress) return nullptr;
    auto* config = reinterpret_cast<const IMAGE_LOAD_CONFIG_DIRECTORY*>(base + entry.VirtualAddress);
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(config->SecurityCookie));
}

}  // namespace

// Linked by LLVM's linker, the image names the guard as its cookie and the
// loader sets it; linked by GNU ld (stack_guard_gnu_ld_test), the image has
// no load configuration and the program draws the guard itself.
TEST(TheGuardIsNeverTheWellKnownValue) {
    const void* cookie = CookieOfThisImage();
    CHECK(cookie == &__stack_chk_guard || cookie == nullptr);
    CHECK(__stack_chk_guard != kDefaultCookie);
    CHECK(__stack_chk_guard != 0);
#ifdef _WIN64
    CHECK(__stack_chk_guard >> 48 == 0);
#endif
}

TEST(ASmashedFrameEndsTheProcessWithStackBufferOverrun) {
    wchar_t path[MAX_PATH];
    CHECK(GetModuleFileNameW(nullptr, path, MAX_PATH) < MAX_PATH);
    std::wstring commandLine = std::wstring(L"\"") + path + L"\"" + kSmashArgument;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // No error box of the system's for the child's end.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    CHECK(CreateProcessW(path, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    CHECK(WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    std::printf("exit code %#lx\n", static_cast<unsigned long>(exitCode));
    CHECK(exitCode == static_cast<DWORD>(STATUS_STACK_BUFFER_OVERRUN));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
