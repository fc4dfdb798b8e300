#pragma once
// Whether the volume of an install folder takes this installer's payload.

#include <windows.h>

#include <cstdint>

#include "engine/payload_rules.h"

// Compares the free space of folder's volume (the folder need not exist yet)
// with what the payload needs there: each payload file rounded up to the
// volume's cluster size, room for "uninstall.dat", less what the files it
// replaces at their names hold. needed, when given, gets the bytes the
// payload needs beyond what it frees. A volume that tells nothing is not refused.
bool VolumeTakesPayload(const wchar_t* folder, uint64_t* needed = nullptr);

// How the payload fits folder's volume (PayloadRoom): beside the earlier
// files, only in turn, or not at all. A volume that tells nothing takes it beside.
PayloadRoom VolumeRoomFor(const wchar_t* folder);
