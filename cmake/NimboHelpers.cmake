# nimbo_library(NAME [DIR dir] LIBS ...): a static library of every .cpp below the
# current folder (or DIR), with the project root as its include root.
function(nimbo_library name)
  cmake_parse_arguments(A "" "DIR" "LIBS" ${ARGN})
  if(NOT A_DIR)
    set(A_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.c)
  if(NOT srcs)
    # A library whose folder has no sources yet still links.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
endfunction()

# nimbo_test(NAME LABEL label LIBS ... [ENV k=v ...] [TIMEOUT seconds]): one GoogleTest program
# of every .cpp in the current folder; each test case becomes a ctest test with the label
# (and a time limit of 300 seconds unless given: room for a machine whose cores are all busy).
function(nimbo_test name)
  cmake_parse_arguments(A "" "LABEL;TIMEOUT" "LIBS;ENV;SOURCES" ${ARGN})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  if(A_SOURCES)
    set(srcs ${A_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${NIMBO_UNITY} UNITY_BUILD_BATCH_SIZE 8)
  if(NIMBO_UNITY)
    # In a batch every test file is an included file, so GCC takes a fixture in an anonymous
    # namespace for one in a header and warns for each test of it.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  set_property(GLOBAL APPEND PROPERTY NIMBO_TEST_TARGETS ${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    NIMBO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NIMBO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    NIMBO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # The test files are glue around the libraries, which keep the build type's optimisation;
  # at the Release level a good part of a test file's compile time went to optimising code
  # that runs once.
  target_compile_options(${name} PRIVATE -O1)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${A_LABEL}" ENVIRONMENT "${A_ENV}" TIMEOUT ${A_TIMEOUT})
endfunction()

# nimbo_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program in bench/.
function(nimbo_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# nimbo_fuzz(NAME SOURCES ... LIBS ... LABEL label [CORPUS dir]): a libFuzzer program (with
# AddressSanitizer and UndefinedBehaviorSanitizer) and a ctest test, labelled `fuzz` and
# the given label, that runs it once over every input of its corpus (by default
# tests/fixtures/fuzz/NAME), in the order of their names: the same inputs every time, so the
# step never fails at random. An input that runs for more than 40 s or takes more than 2 GB
# fails it with that input's stack. The random search that finds new inputs for the corpus
# is a command a developer runs (scripts/fuzz NAME). Built only with NIMBO_FUZZ on and a
# compiler that supports -fsanitize=fuzzer (clang); otherwise nothing is added. The sources
# listed are instrumented for coverage; list there the parser's own .cpp files as well.
function(nimbo_fuzz name)
  cmake_parse_arguments(A "" "LABEL;CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT NIMBO_FUZZ)
    return()
  endif()
  if(NOT DEFINED NIMBO_HAVE_LIBFUZZER)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer)
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
    check_cxx_source_compiles("
      #include <cstddef>
      #include <cstdint>
      extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }"
      NIMBO_HAVE_LIBFUZZER)
  endif()
  if(NOT NIMBO_HAVE_LIBFUZZER)
    message(STATUS "${name}: ${CMAKE_CXX_COMPILER_ID} has no -fsanitize=fuzzer; not built")
    return()
  endif()
  if(NOT A_CORPUS)
    set(A_CORPUS ${CMAKE_SOURCE_DIR}/tests/fixtures/fuzz/${name})
  endif()
  add_executable(${name} ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY NIMBO_TEST_TARGETS ${name})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${A_CORPUS}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name}-run -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzCorpus.cmake)
  set_tests_properties(${name} PROPERTIES LABELS "fuzz;${A_LABEL}" TIMEOUT 600)
endfunction()
