# Compiler settings shared by every target, and helpers that define the
# subsystem libraries and their test programs.

# Sources are UTF-8; narrow literals become GBK bytes, as the program keeps
# its texts. GB18030 encodes every character of the program's texts exactly as
# GBK does and, unlike GBK, also the few characters in the standard headers.
set(VARNEL_COMMON_OPTIONS -Wall -Wextra -finput-charset=UTF-8 -fexec-charset=GB18030)

if(VARNEL_SANITIZE)
  list(APPEND VARNEL_COMMON_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer
       -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# varnel_library(NAME [DEPS ...] [SOURCES ...]): a static library of every .cpp file in
# the current folder (not its sub-folders), with the project root on the
# include path, so headers are included as "net/ZokSocket.h".
function(varnel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  if(NOT srcs)
    # A subsystem whose first sources have not landed yet.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${VARNEL_COMMON_OPTIONS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# varnel_test(NAME [DEPS ...] [LABELS ...]): one GoogleTest program of every
# .cpp file in the current folder; each test is registered with CTest.
function(varnel_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;LABELS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND srcs ${ARG_SOURCES})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${VARNEL_COMMON_OPTIONS})
  target_compile_definitions(${name} PRIVATE
    VARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VARNEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
