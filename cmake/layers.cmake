# The layers of the code base, each a library target that may include and
# link only the layers below it. tavrin_layer() declares a target's own files
# and the layers it stands on; tavrin_check_layers() then adds, to every
# layer, a build step that fails on an include of a project header that
# belongs to no layer below, so that a wrong include breaks the build instead
# of slowly tangling the layers.
#
# A layer whose target this build leaves out (the desktop without TAVRIN_GUI,
# the browser edition's modules without Emscripten) is declared all the same:
# its includes are checked by reading its files, as every layer's are.

set_property(GLOBAL PROPERTY TAVRIN_LAYERS "")

# tavrin_layer(<target> FILES <own files, headers too> [DEPENDS <layers below>])
# Call it after creating the target, or without one for a layer left out.
function(tavrin_layer target)
  cmake_parse_arguments(LAYER "" "" "FILES;DEPENDS" ${ARGN})
  set(own "")
  foreach(file ${LAYER_FILES})
    get_filename_component(absolute ${file} ABSOLUTE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
    list(APPEND own ${relative})
  endforeach()
  set_property(GLOBAL PROPERTY TAVRIN_LAYER_FILES_${target} "${own}")
  set_property(GLOBAL PROPERTY TAVRIN_LAYER_DEPENDS_${target} "${LAYER_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY TAVRIN_LAYERS ${target})
  if(NOT TARGET ${target})
    return()
  endif()
  if(LAYER_DEPENDS)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE ${LAYER_DEPENDS})
    else()
      target_link_libraries(${target} PUBLIC ${LAYER_DEPENDS})
    endif()
  endif()
  tavrin_warnings(${target})
endfunction()

function(_tavrin_layer_below target out)
  get_property(direct GLOBAL PROPERTY TAVRIN_LAYER_DEPENDS_${target})
  set(all ${direct})
  foreach(dependency ${direct})
    _tavrin_layer_below(${dependency} more)
    list(APPEND all ${more})
  endforeach()
  list(REMOVE_DUPLICATES all)
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

function(tavrin_check_layers)
  get_property(layers GLOBAL PROPERTY TAVRIN_LAYERS)
  set(owners "")
  foreach(layer ${layers})
    get_property(files GLOBAL PROPERTY TAVRIN_LAYER_FILES_${layer})
    foreach(file ${files})
      list(APPEND owners "${file}=${layer}")
    endforeach()
  endforeach()
  # Every file of the layered folders must belong to a layer, or its
  # includes would go unchecked.
  set(patterns "")
  foreach(folder word isa assembler machine session board timeline exercise share rpc cli lsp desktop web/wasm)
    list(APPEND patterns ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB_RECURSE layered_files RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${patterns})
  set(unowned "")
  foreach(file ${layered_files})
    if(NOT "${owners}" MATCHES "(^|;)${file}=")
      list(APPEND unowned ${file})
    endif()
  endforeach()
  if(unowned)
    message(FATAL_ERROR "Files in no layer (add them to a tavrin_layer call): ${unowned}")
  endif()
  set(manifest ${PROJECT_BINARY_DIR}/layers/owners.txt)
  string(REPLACE ";" "\n" owner_lines "${owners}")
  file(WRITE ${manifest} "${owner_lines}\n")
  foreach(layer ${layers})
    get_property(files GLOBAL PROPERTY TAVRIN_LAYER_FILES_${layer})
    _tavrin_layer_below(${layer} below)
    set(sources "")
    foreach(file ${files})
      list(APPEND sources ${PROJECT_SOURCE_DIR}/${file})
    endforeach()
    set(stamp ${PROJECT_BINARY_DIR}/layers/${layer}.checked)
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DMANIFEST=${manifest} -DLAYER=${layer}
              "-DBELOW=${below}" "-DFILES=${files}" -DSTAMP=${stamp}
              -P ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
      DEPENDS ${sources} ${manifest} ${PROJECT_SOURCE_DIR}/cmake/check_layer.cmake
      COMMENT "Checking the includes of ${layer}"
      VERBATIM)
    if(TARGET ${layer})
      add_custom_target(${layer}_layer_check DEPENDS ${stamp})
      add_dependencies(${layer} ${layer}_layer_check)
    else()
      add_custom_target(${layer}_layer_check ALL DEPENDS ${stamp})
    endif()
  endforeach()
endfunction()
