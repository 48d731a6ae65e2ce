# cmake -DINPUT=file -DOUTPUT=source.cpp -DSYMBOL=name -P EmbedText.cmake
# Writes the file's text as one raw string literal.
file(READ ${INPUT} text)
set(delim "tavernel_sql")
string(FIND "${text}" ")${delim}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the closing sequence of the embedding literal")
endif()
set(out "// Generated from ${INPUT}; edit that file instead.\n#include <string_view>\n\n")
string(APPEND out "extern const std::string_view ${SYMBOL};\n")
string(APPEND out "const std::string_view ${SYMBOL} = R\"${delim}(${text})${delim}\";\n")
file(WRITE ${OUTPUT}.tmp "${out}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
