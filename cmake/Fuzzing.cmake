if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The fuzz build needs clang: configure with CXX=clang++-14 CC=clang-14")
endif()
set(BW_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(${BW_SANITIZERS} -fsanitize=fuzzer-no-link -g)
add_link_options(${BW_SANITIZERS})
# clang warns about things g++ does not; the g++ build keeps warnings as errors.
set(BW_WARNINGS -Wall -Wextra)
