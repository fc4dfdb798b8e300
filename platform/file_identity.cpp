#include "platform/held_folder.h"

FileIdentity IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information;
    if (file == nullptr || file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &information)) return {};
    FileIdentity identity;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (static_cast<ULONGLONG>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return identity;
}
