#pragma once
// The check of the installer's own payload against the checksum table the
// build put beside it. It runs on a thread of its own from the start of the
// process, straight over the mapped resources, while the pages come up; the
// install worker waits for its verdict before it changes anything.

#include <windows.h>

#include <cstdint>

// Starts the check (once; later calls do nothing).
void StartPayloadCheck();

// Waits for the verdict (starting the check when nobody did): ERROR_SUCCESS
// when every resource the table names is present with its size and checksum,
// ERROR_CRC when one is not or the table itself is missing or unreadable.
DWORD PayloadCheckVerdict();

// The CRC-32 the build's table gives payload resource "IKV" number; false when
// the table is missing or unreadable or has no row for it.
bool PayloadResourceChecksum(int number, uint32_t& crc);

// The check itself, on the calling thread (for the bench and the tests).
DWORD CheckPayloadNow();
