#pragma once
// The wizard's windows show the program icon (icon resource 128) in both sizes.

#include <windows.h>

void SetProgramIcons(HWND window);
