# The text of data/40_indexes.sql compiled into the program, for the start-up
# step that brings an office's database up to it: the program never reads
# the repository at run time.
#
# Run as a script (cmake -DINDEXES=… -DOUT=… -P IndexesSql.cmake) it writes
# the source; included, it gives takucho_indexes_sql(target).

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${INDEXES} indexes)
  string(FIND "${indexes}" ")sql\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INDEXES} holds the raw string's end )sql\"")
  endif()
  file(WRITE ${OUT}.part
       "// Written by the build from data/40_indexes.sql; edit that.\n"
       "#include \"shell/indexes.h\"\n\n"
       "namespace shell {\n\n"
       "const char* const kIndexesSql = R\"sql(${indexes})sql\";\n\n"
       "}  // namespace shell\n")
  file(COPY_FILE ${OUT}.part ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.part)
  return()
endif()

set(TAKUCHO_INDEXES_SQL_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Adds the written source to `target`; it is rewritten when the file changes.
function(takucho_indexes_sql target)
  set(indexes ${CMAKE_SOURCE_DIR}/data/40_indexes.sql)
  set(out ${CMAKE_BINARY_DIR}/generated/indexes_sql.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINDEXES=${indexes} -DOUT=${out} -P ${TAKUCHO_INDEXES_SQL_SCRIPT}
    DEPENDS ${indexes} ${TAKUCHO_INDEXES_SQL_SCRIPT}
    COMMENT "Writing the indexes' statements"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
