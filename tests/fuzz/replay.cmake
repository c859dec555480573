# Replays a fuzz target over its corpus (cmake -P, with REPLAY, CORPUS and
# WORK set) with TMPDIR pointing at an empty folder, and fails when the replay
# fails or leaves a file behind there or in the system's temporary folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(GLOB before LIST_DIRECTORIES true /tmp/tarvo-fuzz-*)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK}" "${REPLAY}" "${CORPUS}"
                RESULT_VARIABLE rc)
file(GLOB after LIST_DIRECTORIES true /tmp/tarvo-fuzz-*)
if(before)
  list(REMOVE_ITEM after ${before})
endif()
file(GLOB left LIST_DIRECTORIES true "${WORK}/*")
file(REMOVE_RECURSE "${WORK}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${REPLAY} failed: ${rc}")
endif()
if(after OR left)
  message(FATAL_ERROR "${REPLAY} left files behind: ${after} ${left}")
endif()
