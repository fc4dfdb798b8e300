# Sources of the skinned UI toolkit and the window framework it stands on.
# KELVOR_UI_PORTABLE_SOURCES: rules without <windows.h>, also built for the host tests.
# KELVOR_UI_WINDOWS_SOURCES: the Win32 side.
set(KELVOR_UI_PORTABLE_SOURCES
    ${CMAKE_SOURCE_DIR}/ui/pixel_rules.cpp
    ${CMAKE_SOURCE_DIR}/ui/fade_steps.cpp
    ${CMAKE_SOURCE_DIR}/ui/window_geometry.cpp
    ${CMAKE_SOURCE_DIR}/ui/percent_layout.cpp
)
set(KELVOR_UI_WINDOWS_SOURCES
    ${CMAKE_SOURCE_DIR}/platform/window_impl.cpp
    ${CMAKE_SOURCE_DIR}/platform/dialog_impl.cpp
    ${CMAKE_SOURCE_DIR}/platform/session_end.cpp
    ${CMAKE_SOURCE_DIR}/platform/message_loop.cpp
    ${CMAKE_SOURCE_DIR}/platform/gdiplus_decoder.cpp
    ${CMAKE_SOURCE_DIR}/platform/image.cpp
    ${CMAKE_SOURCE_DIR}/platform/surface.cpp
    ${CMAKE_SOURCE_DIR}/ui/skin_image.cpp
    ${CMAKE_SOURCE_DIR}/ui/skin_style.cpp
    ${CMAKE_SOURCE_DIR}/ui/control_rect.cpp
    ${CMAKE_SOURCE_DIR}/ui/png_button.cpp
    ${CMAKE_SOURCE_DIR}/ui/check_button.cpp
    ${CMAKE_SOURCE_DIR}/ui/text_button.cpp
    ${CMAKE_SOURCE_DIR}/ui/alpha_image.cpp
    ${CMAKE_SOURCE_DIR}/ui/normal_image.cpp
    ${CMAKE_SOURCE_DIR}/ui/percent_static.cpp
    ${CMAKE_SOURCE_DIR}/ui/my_static_ctrl.cpp
    ${CMAKE_SOURCE_DIR}/ui/page_background.cpp
    ${CMAKE_SOURCE_DIR}/ui/window_effects.cpp
)
