#pragma once
// A kernel handle with one owner: closed when the owner goes out of scope,
// moved and never copied, so that no path forgets a CloseHandle and no copy
// closes it twice. Both null and INVALID_HANDLE_VALUE mean "none", as the
// calls that make handles return one or the other on failure.

#include <windows.h>

class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE handle) : handle(handle) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    OwnedHandle(OwnedHandle&& other) noexcept : handle(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~OwnedHandle() { Reset(); }

    HANDLE Get() const { return handle; }
    bool Valid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return Valid(); }

    // Closes the handle held now and takes the new one.
    void Reset(HANDLE replacement = nullptr) {
        if (Valid()) CloseHandle(handle);
        handle = replacement;
    }

    // Gives the handle up without closing it.
    HANDLE Release() {
        HANDLE released = handle;
        handle = nullptr;
        return released;
    }

    // For calls that hand a new handle back through a pointer: the one held
    // now is closed first.
    HANDLE* Receive() {
        Reset();
        return &handle;
    }

private:
    HANDLE handle = nullptr;
};
