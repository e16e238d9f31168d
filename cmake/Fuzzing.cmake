if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The sanitizer build needs clang: configure with CXX=clang++-14 CC=clang-14")
endif()
set(BW_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(${BW_SANITIZERS} -fsanitize=fuzzer-no-link -g)
add_link_options(${BW_SANITIZERS})
# Assertions stay on though the build is optimised: Qt's and the C library's (-D comes before these
# options on the command line, so they win over QT_NO_DEBUG and NDEBUG).
add_compile_options(-UQT_NO_DEBUG -UNDEBUG)
# clang warns about things g++ does not; the g++ build keeps warnings as errors.
set(BW_WARNINGS -Wall -Wextra)
