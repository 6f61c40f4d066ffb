# cmake -DROOT=<source tree> -P check_host_includes.cmake: fails (and lists
# them) when a library below the host includes a header of host/.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/HostIncludes.cmake)
game_check_no_host_includes(${ROOT} offences)
if(offences)
  game_report_host_includes("${offences}")
endif()
