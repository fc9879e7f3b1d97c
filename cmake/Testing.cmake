include(GoogleTest)

# Every test process runs with HOME and the XDG folders inside the build tree,
# so that no test ever reads or writes the real home of whoever runs it.
set(KILVO_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(KILVO_TEST_ENVIRONMENT
  HOME=${KILVO_TEST_HOME}
  XDG_CONFIG_HOME=${KILVO_TEST_HOME}/.config
  XDG_DATA_HOME=${KILVO_TEST_HOME}/.local/share
  XDG_CACHE_HOME=${KILVO_TEST_HOME}/.cache
  XDG_RUNTIME_DIR=${KILVO_TEST_HOME}/run)

# Precompiled headers for the test programs (about a third of what the test
# command compiles): every test file parses gtest and gmock, and those built
# on the core also the Boost headers the core's interface brings. One header
# is made per kind and build and shared (REUSE_FROM), so its definitions are
# the ones every user has; GCC rejects a header that does not match its user
# (-Winvalid-pch, an error under KILVO_WERROR).
option(KILVO_TEST_PCH "Precompile the test framework (and Boost for tests on the core)" ON)
set(KILVO_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
set(KILVO_CORE_TEST_PCH_HEADERS ${KILVO_TEST_PCH_HEADERS}
  <boost/any.hpp> <boost/asio/io_context.hpp> <boost/function.hpp>
  <boost/make_shared.hpp> <boost/shared_ptr.hpp> <boost/signals2/connection.hpp> <boost/signals2/signal.hpp>
  <boost/system/error_code.hpp> <boost/thread/condition_variable.hpp> <boost/thread/mutex.hpp>
  <boost/thread/thread.hpp>)

# ccache takes a compile that uses a precompiled header only under this
# sloppiness (the header hides __TIME__ and #define changes from it). Set on
# the targets that use one, so that every build launched through ccache keeps
# its cache for them, the test command's and each developer's alike.
function(kilvo_pch_launcher name)
  get_target_property(launcher ${name} CXX_COMPILER_LAUNCHER)
  if(launcher MATCHES "ccache")
    set_property(TARGET ${name} PROPERTY CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${launcher})
  endif()
endfunction()

# Whether `target` brings `wanted`'s usage requirements: `wanted` itself, or
# a library it links publicly (directly or further down).
function(kilvo_uses_target out target wanted)
  set(queue ${target})
  set(seen "")
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
    if(next)
      list(APPEND queue ${next})
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# The program that makes a shared precompiled header: a test program like
# the others (same kind of target, so the same code model), with no tests.
function(kilvo_make_test_pch name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// Only the precompiled header of this target is used.\n")
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE -pthread)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  kilvo_pch_launcher(${name})
endfunction()

# Only with GCC, whose rules for reusing a header the above follows.
function(kilvo_use_test_pch name)
  if(NOT KILVO_TEST_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  # Some libraries' flags bring -pthread (that is, _REENTRANT): every test
  # program and the headers' makers compile with it, so that all agree.
  target_compile_options(${name} PRIVATE -pthread)
  set(core FALSE)
  foreach(lib ${ARGN})
    kilvo_uses_target(uses ${lib} tecore)
    if(uses)
      set(core TRUE)
    endif()
  endforeach()
  if(core)
    if(NOT TARGET kilvo_core_test_pch)
      kilvo_make_test_pch(kilvo_core_test_pch LIBS tecore HEADERS ${KILVO_CORE_TEST_PCH_HEADERS})
    endif()
    target_precompile_headers(${name} REUSE_FROM kilvo_core_test_pch)
    # Boost's code inlined from the precompiled header no longer counts as a
    # system header's, so GCC's maybe-uninitialised false positives in
    # boost::function (off in the AddressSanitizer build already) would fail
    # the ThreadSanitizer build of these programs.
    target_compile_options(${name} PRIVATE -Wno-maybe-uninitialized)
  else()
    if(NOT TARGET kilvo_test_pch)
      kilvo_make_test_pch(kilvo_test_pch HEADERS ${KILVO_TEST_PCH_HEADERS})
    endif()
    target_precompile_headers(${name} REUSE_FROM kilvo_test_pch)
  endif()
  kilvo_pch_launcher(${name})
endfunction()

# kilvo_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#                [ENVIRONMENT <NAME=value...>] [PER_TEST_PROCESS])
# Builds one GoogleTest program and registers each of its test cases with CTest.
# A program labelled `tsan` joins the target tsan_tests, which the
# ThreadSanitizer pass of scripts/test.sh builds instead of the whole tree; a
# race test made otherwise must be added to it with kilvo_add_tsan_target.
function(kilvo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  kilvo_use_test_pch(${name} ${ARG_LIBS})
  foreach(source ${ARG_SOURCES})
    if(source MATCHES "\\.c$")  # the headers are C++ ones
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  # The environment travels as the test's launcher (`env NAME=value ...`):
  # gtest_discover_tests writes list-valued properties out flattened, so an
  # ENVIRONMENT list would keep only its first entry.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env ${KILVO_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
  set(props "")
  if(ARG_LABELS)
    string(REPLACE ";" "\\;" labels "${ARG_LABELS}")
    list(APPEND props LABELS "${labels}")
  endif()
  # The race tests are what the ThreadSanitizer pass builds (target tsan_tests).
  if("tsan" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY KILVO_TSAN_TEST_TARGETS ${name})
  endif()
  # Tests with real windows share one X server, its focus and its pointer: one at a time.
  if("gui" IN_LIST ARG_LABELS)
    list(APPEND props RESOURCE_LOCK x-display)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

file(MAKE_DIRECTORY ${KILVO_TEST_HOME}/.config ${KILVO_TEST_HOME}/run)

# Adds `target` (a test program, or a program a race test runs) to what the
# ThreadSanitizer pass builds.
function(kilvo_add_tsan_target target)
  set_property(GLOBAL APPEND PROPERTY KILVO_TSAN_TEST_TARGETS ${target})
endfunction()

# The target tsan_tests: every program the race tests need. Called once, after
# every folder joined the build.
function(kilvo_define_tsan_tests_target)
  get_property(targets GLOBAL PROPERTY KILVO_TSAN_TEST_TARGETS)
  add_custom_target(tsan_tests)
  if(targets)
    add_dependencies(tsan_tests ${targets})
  endif()
endfunction()
