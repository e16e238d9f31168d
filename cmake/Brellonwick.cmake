# Shared build rules: every library, program and test suite of ours goes through these.

set(BW_WARNINGS -Wall -Wextra -Werror -Wno-error=deprecated-declarations)

function(bw_apply_defaults target)
  target_compile_options(${target} PRIVATE ${BW_WARNINGS})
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

# bw_add_test_suite(<name> [DEPENDS …]): one GoogleTest program from every .cpp below the
# current folder; each test case becomes its own CTest test named Suite.Case.
function(bw_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  set(target ${name}_tests)
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE bw_test_support ${ARG_DEPENDS})
  bw_apply_defaults(${target})
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BW_TEST_OUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output")
endfunction()
