# Each folder includes only from the folders below it: engine never draws or
# asks the user anything, ui never touches the install, platform knows only
# Win32. Run as: cmake -DSOURCE_DIR=<checkout> -P tests/host/layer_includes.cmake
# Prints every include that reaches above its folder and fails when there is one.

set(allowed_engine engine manifest platform)
set(allowed_ui ui manifest platform)
set(allowed_platform platform)
set(allowed_manifest manifest)
set(project_folders app engine manifest platform ui wizard uninstaller samples tests tools)

set(found "")
foreach(folder engine ui platform manifest)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.def)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^/\"]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^/\"]+)/.*" "\\1" target "${line}")
      list(FIND project_folders ${target} is_project)
      list(FIND allowed_${folder} ${target} is_allowed)
      if(NOT is_project EQUAL -1 AND is_allowed EQUAL -1)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        string(APPEND found "  ${shown}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "includes that reach above their folder:\n${found}")
endif()
