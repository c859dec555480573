# Replays a fuzz target over its corpus (cmake -P, with REPLAY, CORPUS and
# WORK set) with TMPDIR pointing at an empty folder, and fails when the replay
# fails or leaves a file behind there or in the system's temporary folder.
# Qt's runtime folder (made under TMPDIR when unset) goes beside it.
file(REMOVE_RECURSE "${WORK}" "${WORK}-runtime")
file(MAKE_DIRECTORY "${WORK}" "${WORK}-runtime")
file(CHMOD "${WORK}-runtime" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(GLOB before LIST_DIRECTORIES true /tmp/tarvo-fuzz-*)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${WORK}"
                        "XDG_RUNTIME_DIR=${WORK}-runtime" "${REPLAY}" "${CORPUS}"
                RESULT_VARIABLE rc)
file(GLOB after LIST_DIRECTORIES true /tmp/tarvo-fuzz-*)
if(before)
  list(REMOVE_ITEM after ${before})
endif()
file(GLOB left LIST_DIRECTORIES true "${WORK}/*")
file(REMOVE_RECURSE "${WORK}" "${WORK}-runtime")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${REPLAY} failed: ${rc}")
endif()
if(after OR left)
  message(FATAL_ERROR "${REPLAY} left files behind: ${after} ${left}")
endif()
