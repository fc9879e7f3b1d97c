# Fuzz targets. Each target is one source defining LLVMFuzzerTestOneInput.
#
# With -DKILVO_FUZZ=ON (clang only) the whole build carries libFuzzer's
# coverage instrumentation with AddressSanitizer and UndefinedBehaviorSanitizer
# (see Sanitizers.cmake), each target links libFuzzer's driver, and CTest runs
# it for KILVO_FUZZ_SECONDS under the label `fuzz`, from its seeds into a
# corpus folder in the build tree. The target `fuzz_targets` builds them all
# and nothing else; scripts/fuzz.sh drives that build.
#
# In every other build each target is linked with a small driver that feeds it
# every file of its seed folder once (CTest test `<name>_seeds`), so the
# ordinary test run keeps the seeds, and any crash input added to them, as
# regression cases.
set(KILVO_FUZZ_SECONDS 60 CACHE STRING "How long CTest runs each fuzz target, in seconds")

if(KILVO_FUZZ AND NOT TARGET fuzz_targets)
  add_custom_target(fuzz_targets)
endif()

# kilvo_add_fuzz_target(<name> SOURCE <file> SEEDS <folder> [LIBS <targets...>]
#                       [INCLUDES <folders...>] [OPTIONS <libFuzzer options...>]
#                       [ENVIRONMENT <NAME=value...>])
function(kilvo_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "SOURCE;SEEDS" "LIBS;INCLUDES;OPTIONS;ENVIRONMENT" ${ARGN})
  if(KILVO_FUZZ)
    set(exe ${name})
    add_executable(${exe} ${ARG_SOURCE})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${exe})
  else()
    set(exe ${name}_seeds)
    add_executable(${exe} ${ARG_SOURCE} ${PROJECT_SOURCE_DIR}/cmake/fuzz/replay_main.cpp)
  endif()
  target_include_directories(${exe} PRIVATE ${ARG_INCLUDES})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS})

  if(KILVO_FUZZ)
    # New inputs go to a corpus in the build tree; the seeds are only read.
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus-${name})
    file(MAKE_DIRECTORY ${corpus})
    math(EXPR limit "${KILVO_FUZZ_SECONDS} + 300")
    add_test(NAME ${name}
      COMMAND ${exe} -max_total_time=${KILVO_FUZZ_SECONDS} ${ARG_OPTIONS} ${corpus} ${ARG_SEEDS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${limit}
      ENVIRONMENT "${KILVO_TEST_ENVIRONMENT};${ARG_ENVIRONMENT}")
  else()
    add_test(NAME ${name}_seeds COMMAND ${exe} ${ARG_SEEDS})
    set_tests_properties(${name}_seeds PROPERTIES LABELS seeds TIMEOUT 300
      ENVIRONMENT "${KILVO_TEST_ENVIRONMENT};${ARG_ENVIRONMENT}")
  endif()
endfunction()
