# Sources of the skinned UI toolkit and the window framework it stands on.
# KELVOR_UI_PORTABLE_SOURCES: rules without <windows.h>, also built for the host tests.
# KELVOR_UI_WINDOWS_SOURCES: the Win32 side.
set(KELVOR_UI_PORTABLE_SOURCES)
set(KELVOR_UI_WINDOWS_SOURCES)
