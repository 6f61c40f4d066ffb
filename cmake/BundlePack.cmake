# bundle_pack(<target> SOURCE <dir> OUTPUT <dir> VERSION <v>
#             [LUA_VERSION <v>] [PACKAGED <dir>])
# Packs the asset sources in SOURCE with the bundle-pack tool into the
# update-server layout in OUTPUT (and the packaged files in PACKAGED) at build
# time. <target> is up to date when the output is; make the consumers depend
# on it. The output folders are emptied on each run (bundle-pack only empties
# folders it wrote).
function(bundle_pack target)
  cmake_parse_arguments(ARG "" "SOURCE;OUTPUT;VERSION;LUA_VERSION;PACKAGED" "" ${ARGN})
  if(NOT ARG_SOURCE OR NOT ARG_OUTPUT OR NOT ARG_VERSION)
    message(FATAL_ERROR "bundle_pack(${target}) needs SOURCE, OUTPUT and VERSION")
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${ARG_SOURCE}/*)
  set(args --source ${ARG_SOURCE} --output ${ARG_OUTPUT} --version ${ARG_VERSION} --clean)
  if(ARG_LUA_VERSION)
    list(APPEND args --lua-version ${ARG_LUA_VERSION})
  endif()
  if(ARG_PACKAGED)
    list(APPEND args --packaged ${ARG_PACKAGED})
  endif()
  set(stamp ${ARG_OUTPUT}/.bundle-pack)
  add_custom_command(OUTPUT ${stamp}
    COMMAND bundle-pack ${args}
    DEPENDS bundle-pack ${inputs}
    COMMENT "Packing bundles from ${ARG_SOURCE}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${stamp})
endfunction()
