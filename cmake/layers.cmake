# The layers of the code base, each a library target that may include and
# link only the layers below it. tavrin_layer() declares a target's own files
# and the layers it stands on; tavrin_check_layers() then adds, to every
# layered target, a build step that fails on an include of a project header
# that belongs to no layer below, so that a wrong include breaks the build
# instead of slowly tangling the layers.

set_property(GLOBAL PROPERTY TAVRIN_LAYERS "")

# tavrin_layer(<target> FILES <own files, headers too> [DEPENDS <layers below>])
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
  # includes would go unchecked. Without the GUI the Qt layers are not
  # declared, so only the full build can tell.
  if(TAVRIN_GUI)
    file(GLOB_RECURSE layered_files RELATIVE ${PROJECT_SOURCE_DIR}
         ${PROJECT_SOURCE_DIR}/word/*.h ${PROJECT_SOURCE_DIR}/word/*.cpp
         ${PROJECT_SOURCE_DIR}/isa/*.h ${PROJECT_SOURCE_DIR}/isa/*.cpp
         ${PROJECT_SOURCE_DIR}/assembler/*.h ${PROJECT_SOURCE_DIR}/assembler/*.cpp
         ${PROJECT_SOURCE_DIR}/machine/*.h ${PROJECT_SOURCE_DIR}/machine/*.cpp
         ${PROJECT_SOURCE_DIR}/session/*.h ${PROJECT_SOURCE_DIR}/session/*.cpp
         ${PROJECT_SOURCE_DIR}/exercise/*.h ${PROJECT_SOURCE_DIR}/exercise/*.cpp
         ${PROJECT_SOURCE_DIR}/board/*.h ${PROJECT_SOURCE_DIR}/board/*.cpp
         ${PROJECT_SOURCE_DIR}/desktop/*.h ${PROJECT_SOURCE_DIR}/desktop/*.cpp
         ${PROJECT_SOURCE_DIR}/cli/*.h ${PROJECT_SOURCE_DIR}/cli/*.cpp)
    set(unowned "")
    foreach(file ${layered_files})
      if(NOT "${owners}" MATCHES "(^|;)${file}=")
        list(APPEND unowned ${file})
      endif()
    endforeach()
    if(unowned)
      message(FATAL_ERROR "Files in no layer (add them to a tavrin_layer call): ${unowned}")
    endif()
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
    add_custom_target(${layer}_layer_check DEPENDS ${stamp})
    add_dependencies(${layer} ${layer}_layer_check)
  endforeach()
endfunction()
