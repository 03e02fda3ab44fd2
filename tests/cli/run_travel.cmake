# Travel against a straight run, for one example: the example runs to its end
# as its golden run does; then, for steps spread over the run, "--travel S"
# must report what "--steps S" reports (the same keys and values first, then
# what more it knows) with the same exit code. With a second runner, both
# must write byte-identical value change dumps of the whole run.
# Inputs: RUNNER, SOURCE, GOLDEN (path without suffix, for .args and .in),
# WORK (a scratch folder), optionally OTHER_RUNNER.
include(${CMAKE_CURRENT_LIST_DIR}/golden_run.cmake)

function(run_json out_json out_exit)
  execute_process(COMMAND "${RUNNER}" ${args} ${ARGN} "${SOURCE}"
                  INPUT_FILE "${input}" OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr
                  RESULT_VARIABLE exit_code)
  string(REGEX MATCH "[^\n]*\n?$" last "${stdout}")
  string(STRIP "${last}" last)
  set(${out_json} "${last}" PARENT_SCOPE)
  set(${out_exit} "${exit_code}" PARENT_SCOPE)
endfunction()

run_json(whole whole_exit)
string(JSON end GET "${whole}" steps)
math(EXPR third "${end} / 3")
math(EXPR half "${end} / 2")
math(EXPR before_end "${end} - 1")
set(steps 1 ${third} ${half} ${before_end} ${end})
list(REMOVE_DUPLICATES steps)
foreach(step ${steps})
  if(step LESS 1)
    continue()
  endif()
  run_json(straight straight_exit --steps ${step})
  run_json(travelled travel_exit --travel ${step})
  string(LENGTH "${straight}" length)
  math(EXPR shared "${length} - 1")
  string(SUBSTRING "${straight}" 0 ${shared} straight_keys)
  string(SUBSTRING "${travelled}" 0 ${shared} travel_keys)
  if(NOT travel_keys STREQUAL straight_keys OR NOT travel_exit STREQUAL straight_exit)
    message(FATAL_ERROR "step ${step} of ${end}: --travel differs from --steps\n"
                        "--steps  (exit ${straight_exit}): ${straight}\n"
                        "--travel (exit ${travel_exit}): ${travelled}")
  endif()
endforeach()

# Beyond the end: a clear refusal naming where the run ended.
math(EXPR beyond "${end} + 1")
execute_process(COMMAND "${RUNNER}" ${args} --travel ${beyond} "${SOURCE}"
                INPUT_FILE "${input}" OUTPUT_QUIET ERROR_VARIABLE stderr RESULT_VARIABLE exit_code)
if(NOT exit_code EQUAL 1 OR NOT stderr MATCHES "ended at step ${end}")
  message(FATAL_ERROR "--travel ${beyond}: exit ${exit_code}, stderr: ${stderr}")
endif()

if(OTHER_RUNNER)
  file(MAKE_DIRECTORY "${WORK}")
  foreach(runner RUNNER OTHER_RUNNER)
    execute_process(COMMAND "${${runner}}" ${args} --vcd "${WORK}/${runner}.vcd" "${SOURCE}"
                    INPUT_FILE "${input}" OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE exit_code)
  endforeach()
  file(SHA256 "${WORK}/RUNNER.vcd" native)
  file(SHA256 "${WORK}/OTHER_RUNNER.vcd" other)
  if(NOT native STREQUAL other)
    message(FATAL_ERROR "the two runners' dumps differ: ${WORK}")
  endif()
endif()
