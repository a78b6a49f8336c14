# embed_file(<target> <namespace> <symbol> <file>)
#
# Compiles a file's bytes into <target> as `extern const std::string_view <namespace>::<symbol>`,
# rebuilt whenever the file changes: pages and scripts a program writes out, kept as plain
# files in the source tree.
function(embed_file target namespace symbol file)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${source} -DNAMESPACE=${namespace} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    DEPENDS ${file} ${CMAKE_SOURCE_DIR}/cmake/embed_file.cmake
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
