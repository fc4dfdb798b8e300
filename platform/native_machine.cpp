/*
 * Asks Windows for its native machine through two functions fetched at run time, so the program
 * still loads where kernel32 lacks them. The choice takes the function pointers as a parameter and
 * works the same with any pair handed to it.
 */
#include "platform/native_machine.h"

namespace {

#ifdef _WIN64
constexpr NativeMachine kOwnMachine = NativeMachine::X64;
#else
constexpr NativeMachine kOwnMachine = NativeMachine::X86;
#endif

NativeMachine FromImageMachine(USHORT machine) {
    switch (machine) {
        case IMAGE_FILE_MACHINE_I386: return NativeMachine::X86;
        case IMAGE_FILE_MACHINE_AMD64: return NativeMachine::X64;
        case IMAGE_FILE_MACHINE_ARM64: return NativeMachine::Arm64;
        default: return NativeMachine::Other;
    }
}

template <typename Fn>
Fn KernelFunction(HMODULE kernel, const char* name) {
    return kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name))) : nullptr;
}

}  // namespace

Wow64Lookups SystemWow64Lookups() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    Wow64Lookups lookups = {};
    lookups.isWow64Process2 = KernelFunction<decltype(lookups.isWow64Process2)>(kernel, "IsWow64Process2");
    lookups.isWow64Process = KernelFunction<decltype(lookups.isWow64Process)>(kernel, "IsWow64Process");
    return lookups;
}

NativeMachine NativeMachineOf(const Wow64Lookups& lookups, HANDLE process) {
    USHORT processMachine = IMAGE_FILE_MACHINE_UNKNOWN;
    USHORT nativeMachine = IMAGE_FILE_MACHINE_UNKNOWN;
    // A failed call counts like a missing function and falls through to the older test.
    if (lookups.isWow64Process2 && lookups.isWow64Process2(process, &processMachine, &nativeMachine)) {
        return FromImageMachine(nativeMachine);
    }
    BOOL wow64 = FALSE;
    // FALSE says only that the process is not under WOW64, so the build decides: X86 for a 32-bit
    // program, X64 for a 64-bit one.
    if (lookups.isWow64Process && lookups.isWow64Process(process, &wow64) && wow64) return NativeMachine::X64;
    return kOwnMachine;
}

NativeMachine SystemNativeMachine() {
    return NativeMachineOf(SystemWow64Lookups(), GetCurrentProcess());
}
