// Linked into the sample VersionCollect.exe only: an import of version.dll, as
// real programs have, which Windows looks for beside the program before its
// system folder. A version.dll planted in the install folder would be loaded
// by it, which is what the install must never let happen.
#include <windows.h>

namespace {

const DWORD kernelVersionInfoSize = GetFileVersionInfoSizeW(L"kernel32.dll", nullptr);

}  // namespace

// Keeps the import when the linker would drop an unused variable.
extern "C" DWORD SampleVersionInfoSize() { return kernelVersionInfoSize; }
