#pragma once
// Makes the manifest's install folder template absolute from the process's
// environment and current directory (code page 936 throughout).
void ResolveInstallDir();
