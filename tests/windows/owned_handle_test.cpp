#include "platform/owned_handle.h"

#include <windows.h>

#include <utility>

#include "tests/check.h"

namespace {

bool IsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

}  // namespace

TEST(AnOwnedHandleIsClosedOnceByItsLastOwner) {
    HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    CHECK(raw != nullptr);
    {
        OwnedHandle first(raw);
        OwnedHandle second(std::move(first));
        CHECK(!first && second.Get() == raw);
        OwnedHandle third;
        third = std::move(second);
        CHECK(!second && third.Get() == raw && IsOpen(raw));
    }
    CHECK(!IsOpen(raw));
}

TEST(ResetReceiveAndReleaseCloseOnlyWhatTheyReplace) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OwnedHandle owned(a);
    owned.Reset(b);
    CHECK(!IsOpen(a) && IsOpen(b));
    HANDLE* slot = owned.Receive();
    CHECK(!IsOpen(b) && *slot == nullptr);
    *slot = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE kept = owned.Release();
    CHECK(!owned && IsOpen(kept));
    CloseHandle(kept);
    OwnedHandle invalid(INVALID_HANDLE_VALUE);
    CHECK(!invalid.Valid());  // closing it would close the process's own pseudo handle
}
