#pragma once
// The machine Windows itself runs on, whatever machine this process is built
// for: a 32-bit program sees WOW64 on 64-bit x86 Windows and on Windows on
// ARM alike, and only IsWow64Process2 (Windows 10 1709 and later) tells the
// two apart.

#include <windows.h>

enum class NativeMachine { X86, X64, Arm64, Other };

// The two kernel32 functions the answer comes from; null where the system
// has none.
struct Wow64Lookups {
    BOOL(WINAPI* isWow64Process2)(HANDLE process, USHORT* processMachine, USHORT* nativeMachine);
    BOOL(WINAPI* isWow64Process)(HANDLE process, BOOL* wow64);
};

// kernel32's functions, looked up at run time.
Wow64Lookups SystemWow64Lookups();

// The native machine as the lookups report it for process: IsWow64Process2
// where it exists and answers; else IsWow64Process, whose WOW64 is 64-bit
// x86 (the only WOW64 of systems without IsWow64Process2); else this
// program's own machine.
NativeMachine NativeMachineOf(const Wow64Lookups& lookups, HANDLE process);

// The native machine of this system.
NativeMachine SystemNativeMachine();
