# The direction the game's folders include in, kept by the build: a source that includes a
# header of a folder above its own (gfx including app/..., sound including scene/...) stops
# the build with "file:line: gfx may not include app/...". Included by the top level, this
# file makes the check a step that every library of the game waits for; run with -P, it is
# the check.
#
# What each folder may include besides its own headers. base/ is the floor under all of
# them; tests/ and bench/ may include anything and are not checked.
set(QUARN_FOLDERS_MAY_INCLUDE_base "")
set(QUARN_FOLDERS_MAY_INCLUDE_gfx base)
set(QUARN_FOLDERS_MAY_INCLUDE_physics base)
set(QUARN_FOLDERS_MAY_INCLUDE_trial base)
set(QUARN_FOLDERS_MAY_INCLUDE_sound base)
set(QUARN_FOLDERS_MAY_INCLUDE_scene base gfx physics trial)
set(QUARN_FOLDERS_MAY_INCLUDE_app base gfx physics trial scene sound)
set(QUARN_FOLDERS_MAY_INCLUDE_tools base trial)
set(QUARN_CHECKED_FOLDERS base gfx physics trial sound scene app tools)

# An include line naming one of the game's folders, quoted or in angle brackets.
set(_include_of_folder "^[ \t]*#[ \t]*include[ \t]*[\"<](\\.\\./)*(base|gfx|physics|trial|sound|scene|app|tools)/")

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.22)
  # -DSOURCE_DIR=<the project's sources>
  set(problems "")
  foreach(folder IN LISTS QUARN_CHECKED_FOLDERS)
    file(GLOB sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    set(allowed ${folder} ${QUARN_FOLDERS_MAY_INCLUDE_${folder}})
    foreach(source IN LISTS sources)
      # Most files include nothing they may not: their include lines alone are looked at.
      file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "${_include_of_folder}")
      set(wrong FALSE)
      foreach(line IN LISTS includes)
        string(REGEX MATCH "${_include_of_folder}" match "${line}")
        if(NOT CMAKE_MATCH_2 IN_LIST allowed)
          set(wrong TRUE)
        endif()
      endforeach()
      if(NOT wrong)
        continue()
      endif()
      # Only a file that breaks the rule is read line by line, for the numbers of its lines.
      file(READ ${SOURCE_DIR}/${source} text)
      string(REGEX REPLACE "[][;]" "." text "${text}")
      string(REPLACE "\n" ";" lines "${text}")
      set(number 0)
      foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "${_include_of_folder}" AND NOT CMAKE_MATCH_2 IN_LIST allowed)
          string(REGEX REPLACE "^[^\"<]*[\"<](\\.\\./)*([^\">]*)[\">].*$" "\\2" header "${line}")
          string(APPEND problems "${SOURCE_DIR}/${source}:${number}: ${folder} may not include ${header}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    # One plain line a problem, as a compiler names an error, then the failure.
    string(STRIP "${problems}" problems)
    message(NOTICE "${problems}")
    message(FATAL_ERROR "Includes run against the folders' direction.")
  endif()
  return()
endif()

# Run at every build, over every header and source in the folders (a file not yet listed in
# a library is checked too): it reads a few hundred include lines, well under a tenth of a
# second, and touches nothing, so what waits for it is not rebuilt.
add_custom_target(quarn_include_direction
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Checking that every include runs down the folders"
  VERBATIM)
