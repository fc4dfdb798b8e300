// The positive control of the planted-DLL tests: copied beside the planted
// DLLs and run under the same DLL overrides, it loads each name given the
// ordinary way (LoadLibraryW with the default search, which looks in the
// program's folder first). Each planted DLL it gets leaves its marker; one
// that leaves none shows that this Wine would not have loaded it from there
// for the installer either, and the installer's test would prove nothing.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    int loaded = 0;
    for (int i = 1; i < argc; ++i) {
        if (LoadLibraryW(argv[i])) ++loaded;
    }
    return loaded == argc - 1 ? 0 : 1;
}
