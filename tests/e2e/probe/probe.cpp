// A small Windows program through which the end-to-end tests look at the
// machine as another program would. Commands:
//   probe acp    prints the system code page the installer would see
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && wcscmp(argv[1], L"acp") == 0) {
        std::printf("%u\n", GetACP());
        return 0;
    }
    std::fprintf(stderr, "usage: probe acp\n");
    return 64;
}
