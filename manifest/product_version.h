#pragma once
// The product's version: the one its statistics events carry, and the version
// resource of the installer and the uninstaller (the resource compiler reads
// this file too, so it holds only plain definitions).
#define KELVOR_VERSION_MAJOR 3
#define KELVOR_VERSION_MINOR 8450
#define KELVOR_VERSION_BUILD 21830
#define KELVOR_VERSION_TEXT "3.8450.21830"
