# Writes OUTPUT, a C++ source whose bridge_script() gives the text of INPUT.
file(READ ${INPUT} text)
string(FIND "${text}" ")js\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's end \")js\"\"")
endif()
file(WRITE ${OUTPUT} "// Made at build time from ${INPUT}.\n#include \"host/bridge_scripts.h\"\n\n"
  "namespace zephane::app {\n\nstd::string_view bridge_script() {\n  return R\"js(${text})js\";\n}\n\n"
  "}  // namespace zephane::app\n")
