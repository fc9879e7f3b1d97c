# Writes a C++ source that holds every file below RESOURCE_DIR as bytes, so
# the program carries its pages, style sheets, images and text tables.
# Usage: cmake -DRESOURCE_DIR=<dir> -DOUTPUT=<file.cpp> -P embed_resources.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${RESOURCE_DIR}
  ${RESOURCE_DIR}/*.html ${RESOURCE_DIR}/*.htm ${RESOURCE_DIR}/*.css ${RESOURCE_DIR}/*.png ${RESOURCE_DIR}/*.txt)
list(SORT files)
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)

set(names "")
set(body "// Generated from gui/resources by embed_resources.cmake; do not edit.\n")
string(APPEND body "#include \"base/program_resources.h\"\n\nnamespace TeGui {\nnamespace {\n\n")
set(table "")
set(index 0)
foreach(file ${files})
  get_filename_component(name ${file} NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "Two resources are named ${name}")
  endif()
  list(APPEND names ${name})
  file(READ ${RESOURCE_DIR}/${file} hex HEX)
  file(SIZE ${RESOURCE_DIR}/${file} size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND body "constexpr char kFile${index}[] = \"${escaped}\";\n")
  string(APPEND table "    {\"${name}\", std::string_view(kFile${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()

string(APPEND body "\nconstexpr embedded_file kFiles[] = {\n${table}};\n\n}  // namespace\n\n")
string(APPEND body "std::span<const embedded_file> embedded_files() { return kFiles; }\n\n}  // namespace TeGui\n")
file(WRITE ${OUTPUT}.tmp "${body}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
