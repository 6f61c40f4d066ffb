# The host sits on top: no library below it may include a header of host/,
# so that every subsystem (and its script bindings) builds without it.
# game_check_no_host_includes(<root> <result-var>) sets <result-var> to the
# offending "file:line: include" lines under <root>'s lower folders (empty
# when there are none). Folders not made yet are skipped.
set(GAME_BELOW_HOST_FOLDERS runtime core assets render actors world ui net audio platform)

function(game_check_no_host_includes root result_var)
  set(offences "")
  foreach(folder IN LISTS GAME_BELOW_HOST_FOLDERS)
    if(NOT IS_DIRECTORY ${root}/${folder})
      continue()
    endif()
    file(GLOB_RECURSE files LIST_DIRECTORIES false
      ${root}/${folder}/*.h ${root}/${folder}/*.hpp ${root}/${folder}/*.inl
      ${root}/${folder}/*.c ${root}/${folder}/*.cc ${root}/${folder}/*.cpp)
    foreach(file IN LISTS files)
      # Quoted or angled, with or without a climb of ../ before it.
      file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./)*host/")
      foreach(line IN LISTS lines)
        file(RELATIVE_PATH rel ${root} ${file})
        string(STRIP "${line}" line)
        list(APPEND offences "${rel}: ${line}")
      endforeach()
    endforeach()
  endforeach()
  set(${result_var} "${offences}" PARENT_SCOPE)
endfunction()

function(game_report_host_includes offences)
  list(JOIN offences "\n  " text)
  message(FATAL_ERROR "host/ headers included below the host (bind in the subsystem, "
    "see host/bindings/bindings.h):\n  ${text}")
endfunction()
