#include "platform/native_machine.h"

#include "engine/child_programs.h"
#include "tests/check.h"

namespace {

// What the fake kernel32 answers: whether each function exists, and what it says.
struct FakeWow64 {
    bool hasWow64Process2;
    BOOL wow64Process2Result;
    USHORT processMachine;
    USHORT nativeMachine;
    bool hasWow64Process;
    BOOL wow64;
};
const FakeWow64* fake = nullptr;

BOOL WINAPI FakeIsWow64Process2(HANDLE, USHORT* processMachine, USHORT* nativeMachine) {
    *processMachine = fake->processMachine;
    *nativeMachine = fake->nativeMachine;
    return fake->wow64Process2Result;
}

BOOL WINAPI FakeIsWow64Process(HANDLE, BOOL* wow64) {
    *wow64 = fake->wow64;
    return TRUE;
}

#ifdef _WIN64
constexpr NativeMachine kOwn = NativeMachine::X64;
#else
constexpr NativeMachine kOwn = NativeMachine::X86;
#endif

constexpr USHORT kUnknown = IMAGE_FILE_MACHINE_UNKNOWN;
constexpr USHORT kI386 = IMAGE_FILE_MACHINE_I386;
constexpr USHORT kAmd64 = IMAGE_FILE_MACHINE_AMD64;
constexpr USHORT kArm64 = IMAGE_FILE_MACHINE_ARM64;

struct NativeMachineCase {
    int line;
    FakeWow64 system;
    NativeMachine machine;
    bool x64IconAnimation;
};
const NativeMachineCase kCases[] = {
    // 32-bit Windows 10: no WOW64.
    {__LINE__, {true, TRUE, kUnknown, kI386, true, FALSE}, NativeMachine::X86, false},
    // 64-bit x86 Windows, the 32-bit installer under WOW64.
    {__LINE__, {true, TRUE, kI386, kAmd64, true, TRUE}, NativeMachine::X64, true},
    // 64-bit x86 Windows, the 64-bit build (no WOW64).
    {__LINE__, {true, TRUE, kUnknown, kAmd64, true, FALSE}, NativeMachine::X64, true},
    // Windows on ARM, the 32-bit installer under WOW64: IsWow64Process says TRUE too.
    {__LINE__, {true, TRUE, kI386, kArm64, true, TRUE}, NativeMachine::Arm64, false},
    // Windows 11 on ARM, the 64-bit build emulated: not WOW64, native ARM64.
    {__LINE__, {true, TRUE, kUnknown, kArm64, true, FALSE}, NativeMachine::Arm64, false},
    // A native machine the installer has no program for.
    {__LINE__, {true, TRUE, kI386, 0x0200, true, TRUE}, NativeMachine::Other, false},
    // Before Windows 10 1709: no IsWow64Process2; WOW64 there is 64-bit x86.
    {__LINE__, {false, FALSE, kUnknown, kUnknown, true, TRUE}, NativeMachine::X64, true},
    {__LINE__, {false, FALSE, kUnknown, kUnknown, true, FALSE}, kOwn, kOwn == NativeMachine::X64},
    // IsWow64Process2 present but failing: IsWow64Process decides.
    {__LINE__, {true, FALSE, kI386, kArm64, true, TRUE}, NativeMachine::X64, true},
    // Neither function (Windows XP before SP2): the program's own machine.
    {__LINE__, {false, FALSE, kUnknown, kUnknown, false, FALSE}, kOwn, kOwn == NativeMachine::X64},
};

}  // namespace

TEST(TheNativeMachineAndTheIconAnimationProgramFollowTheSystemsAnswers) {
    for (const NativeMachineCase& c : kCases) {
        fake = &c.system;
        Wow64Lookups lookups = {};
        if (c.system.hasWow64Process2) lookups.isWow64Process2 = FakeIsWow64Process2;
        if (c.system.hasWow64Process) lookups.isWow64Process = FakeIsWow64Process;
        const NativeMachine machine = NativeMachineOf(lookups, GetCurrentProcess());
        CHECK_AT(c.line, machine == c.machine);
        CHECK_AT(c.line, IconAnimationIsX64(machine) == c.x64IconAnimation);
    }
}

TEST(ThisSystemsLookupsAnswerAsItsOwnMachine) {
    // Under Wine's 64-bit prefixes as on 64-bit x86 Windows: x64.
    const Wow64Lookups lookups = SystemWow64Lookups();
    CHECK(lookups.isWow64Process != nullptr);
    BOOL wow64 = FALSE;
    lookups.isWow64Process(GetCurrentProcess(), &wow64);
    const NativeMachine machine = SystemNativeMachine();
    CHECK(machine == NativeMachine::X86 || machine == NativeMachine::X64);
    if (wow64 || kOwn == NativeMachine::X64) CHECK(machine == NativeMachine::X64);
}
