# What a golden run of an example is given, for run_golden.cmake and
# run_travel.cmake: sets `args` (--no-delay --json, then GOLDEN.args' lines
# when present) and `input` (GOLDEN.in when present, else /dev/null).
set(args --no-delay --json)
if(EXISTS "${GOLDEN}.args")
  file(STRINGS "${GOLDEN}.args" extra)
  list(APPEND args ${extra})
endif()
set(input /dev/null)
if(EXISTS "${GOLDEN}.in")
  set(input "${GOLDEN}.in")
endif()
