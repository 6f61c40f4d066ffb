# cmake -DWORK=<scratch folder> -P host_includes_test.cmake: runs the host
# include rule over small trees written here, one per case.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED WORK)
  message(FATAL_ERROR "WORK is not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../HostIncludes.cmake)

set(failures "")
# run_case(<name> <expected offences, ';'-separated> <path> <text> [<path> <text>...])
function(run_case name expected)
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  set(files ${ARGN})
  list(LENGTH files n)
  if(n GREATER 0)
    math(EXPR last "${n} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET files ${i} path)
      list(GET files ${j} text)
      file(WRITE ${root}/${path} "${text}\n")
    endforeach()
  endif()
  game_check_no_host_includes(${root} got)
  if(NOT "${got}" STREQUAL "${expected}")
    set(failures "${failures}\n  ${name}: expected [${expected}], got [${got}]" PARENT_SCOPE)
  endif()
endfunction()

# No lower folder exists yet.
run_case(empty "")
# The host and the programs above it may include host/; mentions that are
# not includes, and folders whose names only start or end with "host", pass.
run_case(clean ""
  host/game_root_lua.cpp "#include \"host/game_root.h\""
  app/main.cpp "#include \"host/game_root.h\""
  ui/widget_lua.cpp "#include \"runtime/lua/lua_state.h\"\n// host/lua_binder.cpp holds the order\nconst char* k = \"host/x.h\""
  core/a.h "#include \"hosting/b.h\"\n#include \"core/myhost/c.h\"\n// #include \"host/d.h\"")
# A folder not made yet today, a tests folder, angled and climbing forms.
run_case(actors_quoted "actors/actor_lua.cpp: #include \"host/lua_binder.h\""
  actors/actor_lua.cpp "#include <string>\n#include \"host/lua_binder.h\"")
run_case(world_tests_angled "world/tests/scene_test.h: #  include <host/game_root.h>"
  world/tests/scene_test.h "  #  include <host/game_root.h>")
run_case(render_climbing "render/pipeline/p.cpp: #include \"../../host/show_fps.h\""
  render/pipeline/p.cpp "#include \"../../host/show_fps.h\"")
# Every offence is listed, not just the first, folder by folder.
run_case(several "net/n.cpp: #include \"host/n.h\";audio/a.h: #include \"host/a.h\""
  audio/a.h "#include \"host/a.h\""
  net/n.cpp "#include \"host/n.h\""
  platform/p.cpp "#include \"platform/p.h\"")

if(failures)
  message(FATAL_ERROR "host include rule:${failures}")
endif()
