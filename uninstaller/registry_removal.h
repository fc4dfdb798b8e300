#pragma once
// Removing what the install registered, in the 32-bit registry view where it
// wrote: the uninstall entry, the product key, the maker's key when nothing
// else is left in it, and the Run value when it starts this install's client.

#include <string>

#include "uninstaller/removal_outcome.h"

void RemoveRegistration(const std::wstring& productName, const std::wstring& installFolder, RemovalOutcome& outcome);
