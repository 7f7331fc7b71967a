# Writes OUTPUT, a C++ file that holds each of the files INPUTS (a list of
# NAME=FILE) as a character array NAME ending in a zero, in namespace kit: the
# report page's templates, kept in the repository as the files they are.
set(text "// Made by cmake/embed.cmake from the repository's files; do not edit.\nnamespace kit {\n")
foreach(pair IN LISTS INPUTS)
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 file)
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){24})" "\\1\n" bytes "${bytes}")
  string(APPEND text "extern const char* const ${name};\nstatic const char ${name}Bytes[] = {\n${bytes}'\\0'};\nconst char* const ${name} = ${name}Bytes;\n")
endforeach()
string(APPEND text "}  // namespace kit\n")
file(WRITE "${OUTPUT}.new" "${text}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
