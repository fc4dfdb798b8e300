// The stack protector's guard and failure calls, and the load configuration
// that has the loader set the guard.
//
// GCC's -fstack-protector-strong code compares each protected frame against
// __stack_chk_guard and calls __stack_chk_fail on a mismatch; -D_FORTIFY_SOURCE
// checks call __chk_fail. MinGW's libssp defines all three, but its start-up
// draws the guard through CryptAcquireContextA, which loads DLLs before the
// program has limited its DLL search to the system folder. Defined here, the
// linker never pulls that part of libssp in.
//
// The guard is the image's security cookie: the load configuration below names
// it, and the loader replaces its well-known initial value with a random one
// before the first line of the program runs (every Windows the installer
// supports, and Wine).

#include <windows.h>

#include <stdint.h>

#ifdef _WIN64
#define KELVOR_DEFAULT_SECURITY_COOKIE 0x00002B992DDFA232ull
#else
#define KELVOR_DEFAULT_SECURITY_COOKIE 0xBB40E64Eu
#endif

uintptr_t __stack_chk_guard = KELVOR_DEFAULT_SECURITY_COOKIE;

// Named by the data directory: the linker looks this symbol up by name.
const IMAGE_LOAD_CONFIG_DIRECTORY _load_config_used __attribute__((used, aligned(sizeof(void*)))) = {
    .Size = sizeof(IMAGE_LOAD_CONFIG_DIRECTORY),
    .SecurityCookie = (uintptr_t)&__stack_chk_guard,
};

// Where the loader left the well-known value in place (its setting of the
// cookie is not documented, and GNU ld writes no load configuration), the
// program draws the guard itself from clocks and ids, as other compilers' C
// runtimes do, loading no DLL. A TLS callback runs before the entry point,
// while no frame that checks the guard is live.
// Unchecked itself: it changes the guard while its own frame is live.
__attribute__((no_stack_protector)) static void NTAPI DrawGuardWhereTheLoaderDidNot(PVOID module, DWORD reason,
                                                                                    PVOID reserved) {
    (void)module;
    (void)reserved;
    if (reason != DLL_PROCESS_ATTACH || __stack_chk_guard != KELVOR_DEFAULT_SECURITY_COOKIE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint64_t guard = ((uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime) ^ (uint64_t)counter.QuadPart ^
                     ((uint64_t)GetCurrentProcessId() << 16) ^ GetCurrentThreadId() ^ GetTickCount() ^
                     (uint64_t)(uintptr_t)&now;
#ifdef _WIN64
    guard &= 0x0000FFFFFFFFFFFFull;  // the loader's own cookies keep the top 16 bits clear
#else
    guard ^= guard >> 32;
#endif
    if ((uintptr_t)guard == KELVOR_DEFAULT_SECURITY_COOKIE || (uintptr_t)guard == 0) guard ^= 0x5A5A;
    __stack_chk_guard = (uintptr_t)guard;
}

// After the C runtime's own callbacks (.CRT$XLC, .CRT$XLD), before the entry point.
__attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK kelvorDrawGuard = DrawGuardWhereTheLoaderDidNot;

// A smashed frame or an overflowing checked copy: the process ends at once,
// without running any handler or unwinding through the damaged stack.
static __attribute__((noreturn)) void FailFast(void) {
    __asm__ volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
    // Before Windows 8, int 0x29 is an access violation, which ends the
    // process too; this line is only reached where it is not.
    TerminateProcess(GetCurrentProcess(), (UINT)STATUS_STACK_BUFFER_OVERRUN);
    __builtin_unreachable();
}

__attribute__((noreturn)) void __stack_chk_fail(void) {
    FailFast();
}

__attribute__((noreturn)) void __chk_fail(void) {
    FailFast();
}
