# Builds text files into a library: each file becomes a generated C++ source that defines
#   extern const std::string_view <prefix><file name without extension>;
# holding the file's whole text, so the program carries the texts without reading files at run time.
function(tavernel_embed_texts target prefix)
  foreach(file ${ARGN})
    get_filename_component(stem ${file} NAME_WE)
    set(out ${CMAKE_BINARY_DIR}/generated/embedded/${prefix}${stem}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/${file} -DOUTPUT=${out} -DSYMBOL=${prefix}${stem}
              -P ${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake
      DEPENDS ${CMAKE_SOURCE_DIR}/${file} ${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake
      COMMENT "Embedding ${file}" VERBATIM)
    target_sources(${target} PRIVATE ${out})
  endforeach()
endfunction()
