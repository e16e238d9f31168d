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

# The .cpp and .h files below the current folder, leaving out subfolders with a CMakeLists.txt of
# their own: those are targets of their own.
function(bw_folder_sources out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  file(GLOB_RECURSE nested CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(list_file IN LISTS nested)
    get_filename_component(folder "${list_file}" DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${folder}/")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# bw_add_library(<name> [DEPENDS <targets>…]): a static library bw_<name> from the sources of the
# current folder; its headers are reached as "<folder>/File.h" from src/. Libraries are made
# lowest first, and bw_check_layers() holds each to the ones made before it.
function(bw_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  bw_folder_sources(sources)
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
  bw_folder_sources(sources)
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

# Fails the configuration when a library links or includes one made after it (a higher layer), or
# includes a library it does not link: dependencies run only downward.
function(bw_check_layers)
  get_property(libraries GLOBAL PROPERTY BW_LIBRARIES)
  set(folders "")
  foreach(library IN LISTS libraries)
    get_target_property(dir ${library} SOURCE_DIR)
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/src" "${dir}")
    list(APPEND folders "${folder}")
  endforeach()
  foreach(library IN LISTS libraries)
    list(FIND libraries ${library} rank)
    bw_linked_libraries(${library} reachable)
    get_target_property(direct ${library} LINK_LIBRARIES)
    foreach(dependency IN LISTS direct)
      list(FIND libraries "${dependency}" dependency_rank)
      if(dependency_rank GREATER_EQUAL rank)
        message(FATAL_ERROR "${library} links ${dependency}, which is not below it")
      endif()
    endforeach()
    get_target_property(sources ${library} SOURCES)
    foreach(source IN LISTS sources)
      file(STRINGS "${source}" includes REGEX "^#include \"[a-z-]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
        bw_library_of_header("${header}" "${libraries}" "${folders}" owner)
        if(owner AND NOT owner STREQUAL library AND NOT owner IN_LIST reachable)
          message(FATAL_ERROR "${source} includes ${header} of ${owner}, which ${library} does not link below it")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The library whose folder holds the header most closely, if any.
function(bw_library_of_header header libraries folders out)
  set(best "")
  set(best_length 0)
  foreach(library folder IN ZIP_LISTS libraries folders)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${header}" 0 ${length} start)
    if(start STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${library})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Every bw_ library the target reaches through its links.
function(bw_linked_libraries target out)
  set(found "")
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      if(link MATCHES "^bw_" AND NOT link IN_LIST found)
        list(APPEND found ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
