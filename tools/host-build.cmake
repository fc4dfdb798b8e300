option(KELVOR_FUZZ "Build the libFuzzer targets (clang) instead of the unit tests" OFF)
if(KELVOR_FUZZ)
  # clang keeps narrow literals in UTF-8 (it has no code page 936 execution
  # character set); the fuzzed rules work on bytes and do not depend on it.
  add_subdirectory(tests/fuzz)
  return()
endif()

# Host build: the portable rules and their unit tests, with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set(sanitizers -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)

add_library(kelvor_portable STATIC ${KELVOR_PORTABLE_SOURCES})
target_include_directories(kelvor_portable PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(kelvor_portable PUBLIC KELVOR_SITE_HOST="${KELVOR_SITE_HOST}")
target_compile_options(kelvor_portable PUBLIC ${sanitizers})
target_link_options(kelvor_portable PUBLIC ${sanitizers})

add_subdirectory(tests/host)
