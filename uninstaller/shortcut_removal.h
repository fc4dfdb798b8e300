#pragma once
// Removing the shortcuts an install made: the start-menu group with its three
// shortcuts, and the Quick Launch, pinned and desktop shortcuts, unpinned
// first where the system has the pin verbs.

#include <string>

#include "engine/taskbar_pins.h"
#include "uninstaller/removal_outcome.h"

// shortcutFile and groupName as "uninstall.dat" names them.
void RemoveShortcuts(const std::wstring& shortcutFile, const std::wstring& groupName, RemovalOutcome& outcome,
                     const TaskbarPinCalls& pins = kSystemTaskbarPinCalls);
