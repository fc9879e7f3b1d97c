if(KILVO_SANITIZE AND KILVO_TSAN)
  message(FATAL_ERROR "KILVO_SANITIZE and KILVO_TSAN cannot be combined")
endif()
if(KILVO_FUZZ AND (KILVO_SANITIZE OR KILVO_TSAN))
  message(FATAL_ERROR "KILVO_FUZZ brings its own sanitizers: configure it without KILVO_SANITIZE and KILVO_TSAN")
endif()
if(KILVO_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KILVO_FUZZ needs clang: configure with CC=clang CXX=clang++ (or use scripts/fuzz.sh)")
endif()
# The sanitizer builds exist to run the tests, not to ship: -O1 keeps the
# sanitizers' checks (and stays fast enough to run under them) and -g1 keeps
# the file:line of every stack frame in a report, at far less compile time
# than the build type's -O2 -g. These options follow the build type's flags
# on the command line, so they win; NDEBUG stays as the build type sets it.
set(KILVO_SANITIZER_BUILD_FLAGS -O1 -g1 CACHE STRING
  "Optimisation and debug options of the sanitizer builds (empty: the build type's)")
if((KILVO_SANITIZE OR KILVO_TSAN OR KILVO_FUZZ) AND KILVO_SANITIZER_BUILD_FLAGS)
  add_compile_options(${KILVO_SANITIZER_BUILD_FLAGS})
endif()
if(KILVO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # GCC's flow analysis reports values as maybe uninitialised through the
  # sanitizers' instrumentation (Boost.Signals2 and Boost.Optional among
  # them); the plain build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
if(KILVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # GCC warns that ThreadSanitizer does not model the fences inside Asio's
  # handler calls; the warning would fail every Asio user under -Werror.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-tsan)
  endif()
endif()
if(KILVO_FUZZ)
  # Every library the fuzz targets link carries the coverage instrumentation
  # and both sanitizers, so that the fuzzer is guided through the readers
  # wherever they live; only the fuzz targets link libFuzzer's driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
