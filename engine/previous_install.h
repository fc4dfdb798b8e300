#pragma once
// Clean-up of an earlier installation in the same folder, own or Inno Setup,
// named by the head of the data file it left there.

// Deletes the earlier installation's shortcuts on the all-users desktop.
void RemovePreviousDesktopShortcuts();
