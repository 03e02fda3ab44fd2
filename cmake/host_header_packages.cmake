# Emscripten's toolchain finds packages in its own sysroot only. The header-only
# libraries of the exercises come from Debian's packages: each is offered to the
# WebAssembly build through a config file of its own, pointing at a folder that
# holds that library's headers alone, not at /usr/include, whose C library
# headers would shadow Emscripten's.

# tavrin_host_header_package(<package> <imported target> <folder in /usr/include>
#                            <major macro> <minor macro> <patch macro>)
function(tavrin_host_header_package package target folder major minor patch)
  set(stage ${CMAKE_BINARY_DIR}/host-headers/${package})
  file(MAKE_DIRECTORY ${stage}/include)
  if(NOT EXISTS ${stage}/include/${folder})
    file(CREATE_LINK /usr/include/${folder} ${stage}/include/${folder} SYMBOLIC)
  endif()
  # The version, from whichever header defines it.
  file(GLOB_RECURSE headers /usr/include/${folder}/*)
  set(lines "")
  foreach(file ${headers})
    file(STRINGS ${file} found REGEX "#define[ \t]+(${major}|${minor}|${patch})[ \t]+[0-9]")
    list(APPEND lines ${found})
  endforeach()
  set(parts "")
  foreach(part ${major} ${minor} ${patch})
    string(REGEX MATCH "${part}[ \t]+([0-9]+)" found "${lines}")
    list(APPEND parts ${CMAKE_MATCH_1})
  endforeach()
  list(JOIN parts "." version)
  file(WRITE ${stage}/${package}Config.cmake
       "if(NOT TARGET ${target})\n"
       "  add_library(${target} INTERFACE IMPORTED)\n"
       "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${stage}/include)\n"
       "endif()\n")
  file(WRITE ${stage}/${package}ConfigVersion.cmake
       "set(PACKAGE_VERSION ${version})\n"
       "if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)\n"
       "  set(PACKAGE_VERSION_COMPATIBLE FALSE)\n"
       "else()\n"
       "  set(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
       "endif()\n")
  set(${package}_DIR ${stage} CACHE PATH "Config of ${package} for the WebAssembly build" FORCE)
endfunction()

tavrin_host_header_package(tomlplusplus tomlplusplus::tomlplusplus toml++
                           TOML_LIB_MAJOR TOML_LIB_MINOR TOML_LIB_PATCH)
tavrin_host_header_package(nlohmann_json nlohmann_json::nlohmann_json nlohmann
                           NLOHMANN_JSON_VERSION_MAJOR NLOHMANN_JSON_VERSION_MINOR
                           NLOHMANN_JSON_VERSION_PATCH)
