# The fuzz step of the suite for one libFuzzer program: it runs once over every input of its
# corpus, in the order of their names, and fails on the first input that fails (its stack
# and the input's name are in the output). The same inputs run every time, so the step
# gives the same result on every run; scripts/fuzz is the longer random search that adds
# inputs to the corpus.
#
#   cmake -DFUZZER=<program> -DCORPUS=<folder> -DWORK=<folder> -P RunFuzzCorpus.cmake
file(GLOB inputs LIST_DIRECTORIES false "${CORPUS}/*")
list(SORT inputs)
if(NOT inputs)
  message(FATAL_ERROR "${CORPUS} holds no inputs: scripts/fuzz makes a corpus for the target")
endif()
list(LENGTH inputs count)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${FUZZER}" -timeout=40 -rss_limit_mb=2048 -malloc_limit_mb=2048 ${inputs}
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}) on an input of ${CORPUS}: the last \"Running:\" line above names it")
endif()
message(STATUS "${FUZZER}: the ${count} inputs of ${CORPUS} ran")
