# Checks an example exercise's model and wrong solution through tavrin-run
# --check, with one and with two jobs, against the golden output.
# Inputs: RUNNER, DIR (the exercises), NAME (NAME.toml, NAME.asm, NAME_wrong.asm),
# GOLDEN (the expected stdout). The wrong solution fails, so the exit code is 5.
file(READ "${GOLDEN}" expected)
foreach(jobs 1 2)
  execute_process(COMMAND "${RUNNER}" --check ${NAME}.toml -j ${jobs} ${NAME}.asm ${NAME}_wrong.asm
                  WORKING_DIRECTORY "${DIR}"
                  OUTPUT_VARIABLE actual
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE exit_code)
  if(NOT exit_code STREQUAL "5")
    message(FATAL_ERROR "-j ${jobs}: exit code ${exit_code}, expected 5\nstderr:\n${errors}")
  endif()
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "-j ${jobs}: stdout differs from ${GOLDEN}\n--- expected\n${expected}--- actual\n${actual}")
  endif()
endforeach()
