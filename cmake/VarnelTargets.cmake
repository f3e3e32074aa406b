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
  # How every program of the build runs under the sanitizers: options and
  # suppressions compiled in (see the file), linked into each executable by
  # varnel_link_sanitizer_defaults once every target exists.
  add_library(varnel_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/sanitizer/SanitizerDefaults.cpp)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL varnel_link_sanitizer_defaults)
endif()

# The sources of a target in the current folder (not its sub-folders, but
# those named by DIRS): the files named by FILES when given, otherwise every
# .cpp file less those named by EXCLUDE; then the extra SOURCES.
function(varnel_collect_sources out)
  cmake_parse_arguments(ARG "" "" "DIRS;FILES;EXCLUDE;SOURCES" ${ARGN})
  if(ARG_FILES)
    list(TRANSFORM ARG_FILES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE srcs)
  else()
    set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(dir IN LISTS ARG_DIRS)
      list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    endforeach()
    file(GLOB srcs CONFIGURE_DEPENDS ${globs})
    foreach(name IN LISTS ARG_EXCLUDE)
      list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${name})
    endforeach()
  endif()
  list(APPEND srcs ${ARG_SOURCES})
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# varnel_library(NAME [QT_FREE] [DEPS ...] [DIRS ...] [FILES ...] [EXCLUDE ...] [SOURCES ...]):
# a static library of the folder's sources (see varnel_collect_sources),
# with the project root on the include path, so headers are included as
# "net/ZokSocket.h". QT_FREE registers it for varnel_check_qt_free.
function(varnel_library name)
  cmake_parse_arguments(ARG "QT_FREE" "" "DEPS;DIRS;FILES;EXCLUDE;SOURCES" ${ARGN})
  varnel_collect_sources(srcs DIRS ${ARG_DIRS} FILES ${ARG_FILES} EXCLUDE ${ARG_EXCLUDE} SOURCES ${ARG_SOURCES})
  if(ARG_QT_FREE)
    set_property(GLOBAL APPEND PROPERTY VARNEL_QT_FREE_TARGETS ${name})
  endif()
  if(NOT srcs)
    # A layer with no sources of its own: it only gathers its dependencies.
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

# What every test program runs with. Tests keep what the program writes
# (settings, logs, temp/) in the build tree, never in the user's own state
# folder. The session bus names a socket that does not exist: without one,
# D-Bus would start its own by forking a helper from a program that already
# runs many threads, and under the sanitizers such a child can hang for ever
# on a lock another thread held at the fork, taking the test with it.
set(VARNEL_TEST_ENVIRONMENT
  "VARNEL_STATE_DIR=${PROJECT_BINARY_DIR}/test-state"
  "DBUS_SESSION_BUS_ADDRESS=unix:path=${PROJECT_BINARY_DIR}/test-state/no-session-bus")

# varnel_test(NAME [QT_FREE] [DEPS ...] [LABELS ...] [FILES ...] [EXCLUDE ...] [SOURCES ...]):
# one GoogleTest program of the folder's sources; each test is registered
# with CTest under the labels. Label by what a test needs beside its
# subsystem: "display" (a Qt platform or an X server), "network" (a peer
# process or a socket beyond the test itself), "audio" (an SDL audio device).
function(varnel_test name)
  cmake_parse_arguments(ARG "QT_FREE" "" "DEPS;LABELS;FILES;EXCLUDE;SOURCES" ${ARGN})
  varnel_collect_sources(srcs FILES ${ARG_FILES} EXCLUDE ${ARG_EXCLUDE} SOURCES ${ARG_SOURCES})
  if(NOT srcs)
    return()
  endif()
  if(ARG_QT_FREE)
    set_property(GLOBAL APPEND PROPERTY VARNEL_QT_FREE_TARGETS ${name})
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${VARNEL_COMMON_OPTIONS})
  target_compile_definitions(${name} PRIVATE
    VARNEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VARNEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS)
  # A list does not survive the discovery's own script as a property value,
  # so the labels are set by a script of ours that CTest reads after it.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${script}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\"\n    ENVIRONMENT \"${VARNEL_TEST_ENVIRONMENT}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# Appends to `out` every library that `target` links, directly or through
# other targets (each target visited once).
function(varnel_link_closure target out)
  set(seen ${${out}})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    # A private dependency of a static library appears as $<LINK_ONLY:dep>.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen OR item MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen ${item})
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        list(APPEND queue ${aliased})
      endif()
      get_target_property(type ${item} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(links ${item} LINK_LIBRARIES)
        if(links)
          list(APPEND queue ${links})
        endif()
      endif()
      get_target_property(ilinks ${item} INTERFACE_LINK_LIBRARIES)
      if(ilinks)
        list(APPEND queue ${ilinks})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a target registered as QT_FREE links Qt,
# directly or through any library it links. Called once every target exists.
function(varnel_check_qt_free)
  get_property(targets GLOBAL PROPERTY VARNEL_QT_FREE_TARGETS)
  foreach(target IN LISTS targets)
    set(closure "")
    varnel_link_closure(${target} closure)
    foreach(item IN LISTS closure)
      if(item MATCHES "^Qt[0-9]*::" OR item MATCHES "(^|/)libQt[0-9]")
        message(FATAL_ERROR "${target} must build without Qt, but it links ${item}")
      endif()
    endforeach()
  endforeach()
endfunction()

# The executables defined in `dir` and its sub-folders, appended to `out`.
function(varnel_executables dir out)
  set(found ${${out}})
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    varnel_executables(${subdir} found)
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Links the sanitizer defaults into every executable of the project: the
# client, its tools and every test program, however it was defined.
function(varnel_link_sanitizer_defaults)
  set(programs "")
  varnel_executables(${CMAKE_SOURCE_DIR} programs)
  foreach(program IN LISTS programs)
    target_link_libraries(${program} PRIVATE varnel_sanitizer_defaults)
  endforeach()
endfunction()
