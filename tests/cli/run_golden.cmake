# Runs one example through tavrin-run and compares its stdout and exit code
# with the golden files. Inputs: RUNNER, SOURCE, GOLDEN (path without suffix).
# GOLDEN.out is the expected stdout; GOLDEN.in, when present, is fed as stdin;
# GOLDEN.args, when present, holds extra arguments; GOLDEN.exit the expected
# exit code (default 0).
if(NOT EXISTS "${GOLDEN}.out")
  message(FATAL_ERROR "no golden output ${GOLDEN}.out for ${SOURCE}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/golden_run.cmake)
set(expected_exit 0)
if(EXISTS "${GOLDEN}.exit")
  file(STRINGS "${GOLDEN}.exit" expected_exit)
endif()
execute_process(COMMAND "${RUNNER}" ${args} "${SOURCE}"
                INPUT_FILE "${input}"
                OUTPUT_VARIABLE actual
                ERROR_VARIABLE errors
                RESULT_VARIABLE exit_code)
file(READ "${GOLDEN}.out" expected)
if(NOT exit_code STREQUAL expected_exit)
  message(FATAL_ERROR "exit code ${exit_code}, expected ${expected_exit}\nstderr:\n${errors}")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "stdout differs from ${GOLDEN}.out\n--- expected\n${expected}--- actual\n${actual}")
endif()
