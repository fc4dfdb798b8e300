#pragma once
// Command lines of the programs the installer starts, built into fixed-size
// buffers over code page 936 bytes. A command that does not fit is refused
// (out empty, false), never cut: a cut command could name another program.
// No Windows calls here.

#include <cstddef>

// The narrow command buffer of the reporter and the extra-software offers.
constexpr size_t kNarrowCommandSize = 1200;
// The buffer the icon-animation command is built in.
constexpr size_t kIconAnimationCommandSize = 310;

// "\"" programPath "\" " arguments.
bool BuildQuotedCommand(char* out, size_t outSize, const char* programPath, const char* arguments);

// A program of the install folder: entry is "program arguments" (up to the
// first blank the file name), folder a plain Windows path without a trailing
// separator. Gives "\"" folder "\" program "\" " arguments.
bool BuildInstalledProgramCommand(char* out, size_t outSize, const char* folder, const char* entry);

// The icon-animation program for the system's machine (the x64 one when wow64,
// on x64 Windows), with "-install_kelvor_icon_animation" and the
// shortcut name.
bool BuildIconAnimationCommand(char* out, size_t outSize, const char* folder, bool wow64, const char* shortcutName);
