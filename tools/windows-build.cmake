# Windows build: installer.exe, the sample payload programs, and the Windows and
# end-to-end tests, which ctest runs under Wine.
set(KELVOR_PAYLOAD_DIR "" CACHE PATH "Client folder to build the payload from (default: the sample payload)")
# The welcome page's two footer lines (about 115 and 100 pixels wide at most).
set(KELVOR_FOOTER_NOTE "版本 3.8450" CACHE STRING "Welcome page footer note, right")
set(KELVOR_FOOTER_CREDIT "凯沃网络加速" CACHE STRING "Welcome page footer credit, bold, left of the note")

# strsafe.h's bounded copies, without its renaming of the C library's own
# functions (the C++ library's headers name them).
set(KELVOR_WINDOWS_DEFINITIONS UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 STRSAFE_NO_DEPRECATE
    KELVOR_SITE_HOST="${KELVOR_SITE_HOST}")
# One file that needs only system DLLs: the C++ runtime and threads are linked in.
# No link time stamp either, so that every program embedded in installer.exe
# is the same file in every build of one commit.
set(KELVOR_STATIC_LINK -static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)

# Our programs run elevated on machines their users do not control:
# every frame with a buffer checks its guard, and the C library's copies
# check the sizes the compiler knows. The guard and the failure calls are
# runtime/stack_guard.c's (never libssp's start-up, which loads DLLs before the
# program limits its DLL search); libssp gives only the checked copies.
set(KELVOR_HARDENED_COMPILE_OPTIONS -fstack-protector-strong -D_FORTIFY_SOURCE=2)
set(KELVOR_STACK_GUARD_SOURCE ${CMAKE_SOURCE_DIR}/runtime/stack_guard.c)
# Link settings of every hardened program: no SEH handlers are ever
# registered (GCC unwinds with DWARF tables), so a 32-bit program says so;
# a 64-bit one is shadow-stack compatible (LLVM's linker only).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KELVOR_HARDENED_LINK_OPTIONS "LINKER:--Xlink=/cetcompat")
else()
  set(KELVOR_HARDENED_LINK_OPTIONS -Wl,--no-seh)
endif()

# The application manifest names the machine of the program it belongs to;
# Windows (and Wine) apply it to a process of that machine only. The 64-bit
# build carries the same manifest for amd64 (its resource scripts pick it).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  file(READ ${CMAKE_SOURCE_DIR}/resources/installer.manifest manifest_text)
  string(REPLACE "processorArchitecture=\"x86\"" "processorArchitecture=\"amd64\"" manifest_text "${manifest_text}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/installer-amd64.manifest CONTENT "${manifest_text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/installer.manifest)
endif()

# The version resource's company and copyright lines (resources/version_info.rc).
set(KELVOR_COMPANY_NAME "kelvor" CACHE STRING "Company shown in the programs' version resource")
set(KELVOR_COPYRIGHT "Copyright (C) kelvor" CACHE STRING "Copyright shown in the programs' version resource")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/version_settings.h CONTENT
     "#define KELVOR_COMPANY_NAME \"@KELVOR_COMPANY_NAME@\"\n#define KELVOR_COPYRIGHT \"@KELVOR_COPYRIGHT@\"\n" @ONLY)
set(KELVOR_VERSION_RESOURCE_INPUTS ${CMAKE_SOURCE_DIR}/resources/version_info.rc ${CMAKE_SOURCE_DIR}/manifest/product_version.h
    ${CMAKE_BINARY_DIR}/generated/version_settings.h)

# Signing a release: a PKCS#12 file and a file holding its password (never the
# password itself). Without them nothing is signed. The signing time is fixed,
# so that a signed build of one commit is the same file everywhere.
set(KELVOR_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file of the code-signing key (empty: the programs are not signed)")
set(KELVOR_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File holding the PKCS#12 file's password")
set(KELVOR_SIGN_TIMESTAMP_URL "" CACHE STRING "Timestamp server address (empty: no timestamp)")
set(KELVOR_SIGN_TIME "" CACHE STRING "Signing time in seconds since 1970 (empty: SOURCE_DATE_EPOCH, else the commit's time)")
if(KELVOR_SIGN_PKCS12)
  if(NOT KELVOR_SIGN_PASSWORD_FILE)
    message(FATAL_ERROR "KELVOR_SIGN_PKCS12 needs KELVOR_SIGN_PASSWORD_FILE, the file holding its password")
  endif()
  find_program(KELVOR_OSSLSIGNCODE osslsigncode REQUIRED)
  set(sign_time "${KELVOR_SIGN_TIME}")
  if(NOT sign_time AND DEFINED ENV{SOURCE_DATE_EPOCH})
    set(sign_time "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  if(NOT sign_time)
    execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE sign_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE git_result)
    if(NOT git_result EQUAL 0 OR NOT sign_time)
      message(FATAL_ERROR "No signing time: set KELVOR_SIGN_TIME or SOURCE_DATE_EPOCH outside a git checkout")
    endif()
  endif()
  message(STATUS "Signing with ${KELVOR_SIGN_PKCS12}, signing time ${sign_time}")
endif()
# Signs target's program in place right after it is linked (nothing when signing is off).
function(kelvor_sign_after_link target)
  if(KELVOR_SIGN_PKCS12)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_SOURCE_DIR}/tools/sign-program.sh $<TARGET_FILE:${target}> ${KELVOR_SIGN_PKCS12}
                ${KELVOR_SIGN_PASSWORD_FILE} ${sign_time} "凯沃" "http://${KELVOR_SITE_HOST}/"
                "${KELVOR_SIGN_TIMESTAMP_URL}"
        COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
        VERBATIM)
    # Another key (or password) signs anew.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${KELVOR_SIGN_PKCS12} ${KELVOR_SIGN_PASSWORD_FILE})
  endif()
endfunction()

enable_language(RC)
add_subdirectory(samples)

add_library(kelvor_core STATIC
    ${KELVOR_PORTABLE_SOURCES}
    platform/app_module.cpp
    platform/code_page.cpp
    platform/dll_search.cpp
    platform/file_identity.cpp
    platform/full_path_library.cpp
    platform/child_process.cpp
    platform/desktop_shell.cpp
    platform/held_program.cpp
    platform/registry.cpp
    platform/held_folder.cpp
    platform/native_machine.cpp
    engine/admin_temp_program.cpp
    engine/child_programs.cpp
    engine/file_primitives.cpp
    engine/foreign_programs.cpp
    engine/install_log.cpp
    engine/install_folder.cpp
    engine/install_folder_lock.cpp
    engine/install_worker.cpp
    engine/payload_check.cpp
    engine/payload_room.cpp
    engine/previous_install.cpp
    engine/recorded_programs.cpp
    engine/registry_registration.cpp
    engine/running_client.cpp
    engine/shortcut_places.cpp
    engine/shortcuts.cpp
    engine/taskbar_pins.cpp
    engine/system_folders.cpp
    engine/stale_files.cpp
    engine/staged_payload.cpp
    engine/uninstall_data_file.cpp
    engine/user_classes.cpp
    engine/written_payload.cpp
    app/command_line_install.cpp
    app/resolve_install_dir.cpp
    app/wizard_host.cpp
    ${KELVOR_UI_WINDOWS_SOURCES}
    wizard/message_dialog_panel.cpp wizard/common_dlg.cpp wizard/quit_dlg.cpp
    wizard/progress_listeners.cpp wizard/listener_admission.cpp
    wizard/program_icon.cpp wizard/third_main_dlg.cpp wizard/finish_dlg.cpp
    wizard/wizard_messages.cpp
    wizard/first_main_dlg.cpp wizard/free_space.cpp
    wizard/second_main_dlg.cpp
    wizard/setup_dlg.cpp
    platform/browser_host.cpp platform/browser_events.cpp platform/browser_document.cpp platform/browser_emulation.cpp
    wizard/vertify_dlg.cpp
    ${KELVOR_STACK_GUARD_SOURCE}
)
target_include_directories(kelvor_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(kelvor_core PUBLIC ${KELVOR_WINDOWS_DEFINITIONS})
target_link_options(kelvor_core PUBLIC ${KELVOR_STATIC_LINK})
target_compile_options(kelvor_core PUBLIC ${KELVOR_HARDENED_COMPILE_OPTIONS})
# zlib (Debian's MinGW-w64 build, linked in statically) computes the payload
# check's CRC-32, the same function the build's table was made with.
find_library(KELVOR_ZLIB NAMES libz.a REQUIRED)
find_path(KELVOR_ZLIB_INCLUDE zlib.h REQUIRED)
target_include_directories(kelvor_core PRIVATE ${KELVOR_ZLIB_INCLUDE})
target_link_libraries(kelvor_core PUBLIC ole32 oleaut32 advapi32 shell32 uuid ${KELVOR_ZLIB} ssp)
set_source_files_properties(wizard/first_main_dlg.cpp PROPERTIES COMPILE_DEFINITIONS
    "KELVOR_FOOTER_NOTE=\"${KELVOR_FOOTER_NOTE}\";KELVOR_FOOTER_CREDIT=\"${KELVOR_FOOTER_CREDIT}\"")

find_program(KELVOR_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
include(tools/payload.cmake)
kelvor_generate_payload_script(${CMAKE_BINARY_DIR}/generated/payload.rc payload_inputs)
# The payload checksum table (resource "IKVCRC" 1), from the payload files as
# they are when the installer is built: the sample programs are built first.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/generated/payload-checksums.bin
    COMMAND ${KELVOR_PYTHON} ${CMAKE_SOURCE_DIR}/tools/payload_checksums.py
            ${CMAKE_BINARY_DIR}/generated/payload-sources.txt
            ${KELVOR_SAMPLE_PROGRAM_DIR}/statistics_reporter.exe
            ${CMAKE_BINARY_DIR}/generated/payload-checksums.bin
    DEPENDS ${payload_inputs} ${CMAKE_BINARY_DIR}/generated/payload-sources.txt
            ${CMAKE_SOURCE_DIR}/tools/payload_checksums.py
    COMMENT "Payload checksums")
add_custom_target(kelvor_payload_checksums DEPENDS ${CMAKE_BINARY_DIR}/generated/payload-checksums.bin)
add_dependencies(kelvor_payload_checksums statistics_reporter kelvor_sample_programs)
list(APPEND payload_inputs ${CMAKE_BINARY_DIR}/generated/payload-checksums.bin)

# Every byte of the program is downloaded by every user: the installer's code
# is optimised for size, each function and datum in a section of its own, and
# the link drops the sections nothing refers to (whole tables of interface ids
# of the system's uuid library among them).
target_compile_options(kelvor_core PRIVATE -Os -ffunction-sections -fdata-sections -fno-exceptions
                       -fno-asynchronous-unwind-tables)
# Stripped, and with no link time stamp, so that a build of one commit is the same file everywhere.
# Sections start on page boundaries in the file as in memory (file alignment
# 4096, the section alignment): the loader can then map the payload in the
# resource section straight from the file, page by page as it is read, instead
# of reading the whole section into memory before the first line runs (Wine
# does that for any smaller alignment). It costs some 15 KB of padding.
set(KELVOR_PAGE_ALIGNED_SECTIONS -Wl,--file-alignment=4096)
set(KELVOR_INSTALLER_LINK_OPTIONS -municode -s -Wl,--no-insert-timestamp -Wl,--gc-sections ${KELVOR_PAGE_ALIGNED_SECTIONS})
set(KELVOR_INSTALLER_SOURCES app/main.cpp app/terminate_handler.cpp resources/installer.rc)

# The installer is linked by LLVM's linker with the system DLLs that pull
# further DLLs in delay-loaded: Windows resolves a load-time import (and the
# imports of that DLL, such as user32's version.dll) beside the program before
# its first line runs, so a DLL planted in a download folder would be loaded.
# Delay-loaded, they come after the program has limited the search to the
# system folder. What stays at load time: kernel32, advapi32 and msvcrt.
# LLVM 16's linker, the first of Debian's that marks a program shadow-stack
# compatible and run from swap.
find_program(KELVOR_LLD NAMES ld.lld-16 REQUIRED)
set(KELVOR_DELAY_LOADED_DLLS user32 gdi32 ole32 oleaut32 shell32)
set(KELVOR_DELAY_IMPORT_DIR ${CMAKE_BINARY_DIR}/delay-import-libs)
list(TRANSFORM KELVOR_DELAY_LOADED_DLLS PREPEND ${KELVOR_DELAY_IMPORT_DIR}/lib OUTPUT_VARIABLE delay_import_libs)
list(TRANSFORM delay_import_libs APPEND .a)
add_custom_command(OUTPUT ${delay_import_libs}
    COMMAND ${KELVOR_PYTHON} ${CMAKE_SOURCE_DIR}/tools/delay_import_libs.py ${CMAKE_SYSTEM_PROCESSOR}
            ${KELVOR_DELAY_IMPORT_DIR}
            ${KELVOR_DELAY_LOADED_DLLS}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/delay_import_libs.py
    COMMENT "Delay-load import libraries of ${KELVOR_DELAY_LOADED_DLLS}")
add_custom_target(kelvor_delay_import_libs DEPENDS ${delay_import_libs})
list(TRANSFORM KELVOR_DELAY_LOADED_DLLS APPEND .dll OUTPUT_VARIABLE delay_loaded_names)
list(JOIN delay_loaded_names "," delay_loaded_names)
# The link of every program of ours that runs elevated (the installers, the
# uninstaller, the statistics reporter): LLVM's linker, the delay-loaded DLLs,
# the hardened settings.
function(kelvor_link_with_lld target)
  target_link_options(${target} PRIVATE ${KELVOR_HARDENED_LINK_OPTIONS})
  set_target_properties(${target} PROPERTIES
      CXX_LINKER_LAUNCHER "${KELVOR_PYTHON};${CMAKE_SOURCE_DIR}/tools/link_with_lld.py;${KELVOR_LLD};${KELVOR_DELAY_IMPORT_DIR};${delay_loaded_names}"
      LINK_DEPENDS "${delay_import_libs};${CMAKE_SOURCE_DIR}/tools/link_with_lld.py")
  add_dependencies(${target} kelvor_delay_import_libs)
endfunction()
# The uninstaller and the statistics reporter (samples/) are linked the installer's way too.
kelvor_link_with_lld(uninstaller)
kelvor_link_with_lld(statistics_reporter)
function(kelvor_link_installer target)
  target_link_libraries(${target} PRIVATE kelvor_core)
  target_link_options(${target} PRIVATE ${KELVOR_INSTALLER_LINK_OPTIONS})
  # Started from a network share or a removable disk, the image is copied to
  # the page file first: a medium that goes away mid-install cannot turn a
  # read of the mapped payload into an in-page error.
  target_link_options(${target} PRIVATE "SHELL:-Xlinker --Xlink=/swaprun:cd,net")
  kelvor_link_with_lld(${target})
  add_dependencies(${target} kelvor_payload_checksums)
endfunction()

add_executable(installer WIN32 ${KELVOR_INSTALLER_SOURCES})
kelvor_link_installer(installer)
kelvor_sign_after_link(installer)
target_include_directories(installer PRIVATE ${CMAKE_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/resources)
add_dependencies(installer statistics_reporter kelvor_sample_programs)
file(GLOB skin_pictures ${CMAKE_SOURCE_DIR}/resources/skin/*)
set_source_files_properties(resources/installer.rc PROPERTIES
    OBJECT_DEPENDS "${payload_inputs};${CMAKE_SOURCE_DIR}/resources/installer.manifest;${CMAKE_SOURCE_DIR}/resources/kelvor.ico;${CMAKE_SOURCE_DIR}/resources/skin.rc;${skin_pictures};${KELVOR_VERSION_RESOURCE_INPUTS}")

# Test installers: the same program with test Build Options. Their object
# defines `buildOptions` and is linked ahead of kelvor_core, so the library's
# product definition (manifest/build_options.cpp, alone in its file) is never
# pulled in; installer.exe itself is built without them.
function(kelvor_test_installer target output options_source)
  add_executable(${target} WIN32 ${KELVOR_INSTALLER_SOURCES} ${options_source})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output})
  kelvor_link_installer(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/resources)
  add_dependencies(${target} statistics_reporter kelvor_sample_programs)
endfunction()
# Forced silent install with the post-install shortcut question.
kelvor_test_installer(installer_test_options installer-test-options tests/build_options/silent_question_options.cpp)
# The interactive wizard with two extra-software offers.
kelvor_test_installer(installer_test_offers installer-test-offers tests/build_options/offer_options.cpp)

add_subdirectory(tests/windows)
add_subdirectory(tests/e2e)

option(KELVOR_BENCH "Build the payload-step timing program of bench/" OFF)
# The bench's second installer: the same program without the payload check, to
# weigh what the check costs the whole install. Never a product build.
option(KELVOR_BENCH_NO_PAYLOAD_CHECK "Bench only: installer.exe skips its payload check" OFF)
if(KELVOR_BENCH_NO_PAYLOAD_CHECK AND NOT KELVOR_BENCH)
  message(FATAL_ERROR "KELVOR_BENCH_NO_PAYLOAD_CHECK is a bench setting: it needs KELVOR_BENCH=ON")
endif()
if(KELVOR_BENCH)
  if(KELVOR_BENCH_NO_PAYLOAD_CHECK)
    set_source_files_properties(engine/payload_check.cpp PROPERTIES COMPILE_DEFINITIONS KELVOR_NO_PAYLOAD_CHECK)
  endif()
  add_subdirectory(bench)
endif()
