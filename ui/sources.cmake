# Sources of the skinned UI toolkit and the window framework it stands on.
# KELVOR_UI_PORTABLE_SOURCES: rules without <windows.h>, also built for the host tests.
# KELVOR_UI_WINDOWS_SOURCES: the Win32 side.
set(KELVOR_UI_PORTABLE_SOURCES
    ${CMAKE_SOURCE_DIR}/ui/pixel_rules.cpp
    ${CMAKE_SOURCE_DIR}/ui/fade_steps.cpp
    ${CMAKE_SOURCE_DIR}/ui/window_geometry.cpp
    ${CMAKE_SOURCE_DIR}/ui/percent_layout.cpp
)
set(KELVOR_UI_WINDOWS_SOURCES)
