# Fails when the extractor's build takes a source or a header folder from
# outside decoder/, or when one of its sources includes a core header.
# -DSOURCES, -DINCLUDES: the decoder_core target's lists; -DDECODER_DIR and
# -DPROJECT_DIR: the extractor's folder and the project's.
file(GLOB_RECURSE headers "${DECODER_DIR}/src/*.h" "${DECODER_DIR}/sevenzip/*.h" "${DECODER_DIR}/include/*.h")
foreach(source IN LISTS SOURCES headers)
  if(NOT IS_ABSOLUTE "${source}")
    set(source "${DECODER_DIR}/${source}")
  endif()
  cmake_path(IS_PREFIX DECODER_DIR "${source}" NORMALIZE inside)
  if(NOT inside)
    message(FATAL_ERROR "the extractor compiles ${source}, from outside ${DECODER_DIR}")
  endif()
  file(STRINGS "${source}" core_includes REGEX "#include [\"<]tecore/")
  if(core_includes)
    message(FATAL_ERROR "${source} includes a core header: ${core_includes}")
  endif()
endforeach()
foreach(dir IN LISTS INCLUDES)
  if(dir MATCHES "^\\$<")
    continue()
  endif()
  # Folders of the system's libraries are fine; another folder of the project is not.
  cmake_path(IS_PREFIX DECODER_DIR "${dir}" NORMALIZE inside)
  cmake_path(IS_PREFIX PROJECT_DIR "${dir}" NORMALIZE in_project)
  if(in_project AND NOT inside)
    message(FATAL_ERROR "the extractor reads headers from ${dir}, outside ${DECODER_DIR}")
  endif()
endforeach()
