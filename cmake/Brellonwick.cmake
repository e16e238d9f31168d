# Shared build rules: every library, program and test suite of ours goes through these.

# Packagers with newer compilers, which warn about more, can build with -DBRELLONWICK_WERROR=OFF.
option(BRELLONWICK_WERROR "Treat warnings in our own code as errors" ON)
set(BW_WARNINGS -Wall -Wextra)
if(BRELLONWICK_WERROR)
  list(APPEND BW_WARNINGS -Werror -Wno-error=deprecated-declarations)
endif()
# The standard library checks its preconditions (indices, empty containers) in our code: a read
# past the end aborts where it happens instead of returning whatever lies there.
option(BRELLONWICK_LIBRARY_ASSERTIONS "Build with the standard library's assertions" ON)

function(bw_apply_defaults target)
  target_compile_options(${target} PRIVATE ${BW_WARNINGS})
  if(BRELLONWICK_LIBRARY_ASSERTIONS)
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
  endif()
endfunction()

# bw_add_library(<name> [DEPENDS <targets>…]): a static library bw_<name> from every .cpp below
# the current folder; its headers are reached as "<subsystem>/File.h" from src/.
function(bw_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(bw_${name} STATIC ${sources})
  target_include_directories(bw_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(bw_${name} PUBLIC ${ARG_DEPENDS})
  bw_apply_defaults(bw_${name})
  set_property(GLOBAL APPEND PROPERTY BW_LIBRARIES bw_${name})
endfunction()

# bw_add_program(<target> SOURCES … [DEPENDS …])
function(bw_add_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPENDS})
  bw_apply_defaults(${target})
endfunction()

# bw_add_test_suite(<name> [DEPENDS …] [NOT_OFFSCREEN <gtest filter>]): one GoogleTest program
# from every .cpp below the current folder; each test case becomes its own CTest test named
# Suite.Case. Cases matching NOT_OFFSCREEN need a real platform: the suite's folder runs them
# itself, and they are left out of the offscreen tests.
function(bw_add_test_suite name)
  cmake_parse_arguments(ARG "" "NOT_OFFSCREEN" "DEPENDS" ${ARGN})
  set(filter "*")
  if(ARG_NOT_OFFSCREEN)
    set(filter "-${ARG_NOT_OFFSCREEN}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(target ${name}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE bw_test_support ${ARG_DEPENDS})
  # Helpers at the suite's top folder are reached by name from the tests in its subfolders.
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  bw_apply_defaults(${target})
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "${filter}"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BW_TEST_OUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output")
endfunction()
