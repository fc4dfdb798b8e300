#pragma once
// The free-space query of the wizard's folder checks.

// Free space of path's drive in MiB: the drive is path's first two units
// ("C:"), and the volume's total free bytes count, not the caller's quota.
// 0 when the system cannot tell (a UNC or relative path, a missing drive).
float GetFreeSpaceMB(const wchar_t* path);
