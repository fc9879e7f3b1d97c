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
