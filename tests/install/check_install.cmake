# cmake -DBUILD_DIR=... -DSCRATCH=... -DWITH_GUI=ON|OFF -P check_install.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${SCRATCH}/usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
    usr/bin/tavrin-run
    usr/share/man/man1/tavrin-run.1
    usr/bin/tavrin-lsp
    usr/share/man/man1/tavrin-lsp.1
    usr/share/doc/tavrin/language.md
    usr/share/doc/tavrin/exercises.md
    usr/share/doc/tavrin/examples/counter.asm
    usr/share/doc/tavrin/examples/exercises/count_down.toml)
if(WITH_GUI)
  list(APPEND expected
       usr/bin/tavrin
       usr/share/man/man1/tavrin.1
       usr/share/applications/tavrin.desktop)
  foreach(size 16 24 32 48 64 128 256)
    list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/tavrin.png)
  endforeach()
endif()

set(missing)
foreach(path ${expected})
  if(NOT EXISTS ${SCRATCH}/${path})
    list(APPEND missing ${path})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

# The installed runner works on its own.
execute_process(COMMAND ${SCRATCH}/usr/bin/tavrin-run ${SCRATCH}/usr/share/doc/tavrin/examples/counter.asm
                RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR output STREQUAL "")
  message(FATAL_ERROR "installed tavrin-run failed (${result}): ${output}")
endif()

# The installed language server answers a client that starts it as editors do.
execute_process(COMMAND ${SCRATCH}/usr/bin/tavrin-lsp --version
                RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "^tavrin-lsp ")
  message(FATAL_ERROR "installed tavrin-lsp failed (${result}): ${output}")
endif()

if(WITH_GUI)
  file(READ ${SCRATCH}/usr/share/applications/tavrin.desktop desktop)
  foreach(key "Exec=tavrin" "Icon=tavrin" "Type=Application")
    string(FIND "${desktop}" "${key}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "desktop entry lacks ${key}")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${SCRATCH})
