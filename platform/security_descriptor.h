#pragma once
// A security descriptor made from its text (SDDL), freed with its one owner;
// Get() is null when the system refused the text.

#include <windows.h>
#include <sddl.h>

class SecurityDescriptor {
public:
    explicit SecurityDescriptor(const wchar_t* text) {
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr)) {
            descriptor = nullptr;
        }
    }
    SecurityDescriptor(const SecurityDescriptor&) = delete;
    SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;
    ~SecurityDescriptor() { LocalFree(descriptor); }

    PSECURITY_DESCRIPTOR Get() const { return descriptor; }

private:
    PSECURITY_DESCRIPTOR descriptor = nullptr;
};
