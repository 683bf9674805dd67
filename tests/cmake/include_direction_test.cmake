# The include check (cmake/include_direction.cmake) over a made-up tree: every climbing
# include is named with its file and line, whatever the include's spelling, and nothing
# else is; a tree whose includes all run down passes.
cmake_minimum_required(VERSION 3.22)

set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${tree})

# Each file with its lines; the lines that climb are listed in `expected` below. The
# brackets and semicolons before an include must not shift the line numbers.
file(WRITE ${tree}/base/math.cpp "#include \"base/math.h\"\n")
file(WRITE ${tree}/gfx/shader.cpp
     "#include \"gfx/shader.h\"\n#include \"base/math.h\"\nint a[2] = {0, 0};\n#include \"app/render_settings.h\"\n")
file(WRITE ${tree}/sound/player.h "#pragma once\n#include <vector>\n  #  include <scene/scene.h>\n")
file(WRITE ${tree}/physics/world.cpp "#include \"base/math.h\"\n#include \"physics/world.h\"\n")
file(WRITE ${tree}/trial/run.h "#include \"scene/scene.h\"\n#include \"base/math.h\"\n")
file(WRITE ${tree}/scene/scene.cpp
     "#include \"gfx/model.h\"\n#include \"physics/world.h\"\n#include \"trial/run.h\"\n#include \"sound/player.h\"\n")
file(WRITE ${tree}/app/main.cpp "#include \"scene/scene.h\"\n#include \"sound/player.h\"\n#include \"tools/gen.h\"\n")
file(WRITE ${tree}/tools/gen.cpp "#include \"trial/tracks.h\"\n#include \"../gfx/model.h\"\n")

set(expected
  "${tree}/gfx/shader.cpp:4: gfx may not include app/render_settings.h"
  "${tree}/sound/player.h:3: sound may not include scene/scene.h"
  "${tree}/trial/run.h:1: trial may not include scene/scene.h"
  "${tree}/scene/scene.cpp:4: scene may not include sound/player.h"
  "${tree}/app/main.cpp:3: app may not include tools/gen.h"
  "${tree}/tools/gen.cpp:2: tools may not include gfx/model.h")

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with climbing includes:\n${out}${err}")
endif()
string(REGEX MATCHALL "[^\n]* may not include [^\n]*" reported "${err}")
foreach(line IN LISTS expected)
  if(NOT line IN_LIST reported)
    message(FATAL_ERROR "Not reported: ${line}\nReported:\n${err}")
  endif()
endforeach()
list(LENGTH expected wanted)
list(LENGTH reported got)
if(NOT got EQUAL wanted)
  message(FATAL_ERROR "${got} lines reported, ${wanted} expected:\n${err}")
endif()

# With the climbing lines gone the same tree passes.
file(WRITE ${tree}/gfx/shader.cpp "#include \"gfx/shader.h\"\n#include \"base/math.h\"\n")
file(WRITE ${tree}/sound/player.h "#pragma once\n#include \"base/game_events.h\"\n")
file(WRITE ${tree}/trial/run.h "#include \"base/math.h\"\n")
file(WRITE ${tree}/scene/scene.cpp "#include \"gfx/model.h\"\n#include \"physics/world.h\"\n#include \"trial/run.h\"\n")
file(WRITE ${tree}/app/main.cpp "#include \"scene/scene.h\"\n#include \"sound/player.h\"\n")
file(WRITE ${tree}/tools/gen.cpp "#include \"trial/tracks.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The check refused a tree whose includes all run down:\n${out}${err}")
endif()
