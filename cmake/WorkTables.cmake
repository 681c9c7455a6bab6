# The report work tables, as the program creates them when a database lacks
# one: their CREATE TABLE statements from data/30_work.sql and their indexes
# from data/40_indexes.sql, written into a source at build time so that the
# columns are named in one place only.
#
# Run as a script (cmake -DTABLES=… -DINDEXES=… -DOUT=… -P WorkTables.cmake)
# it writes the source; included, it gives takucho_work_tables(target).

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${TABLES} tables)
  file(READ ${INDEXES} indexes)
  string(REGEX REPLACE "--[^\n]*" "" tables "${tables}")
  string(REGEX REPLACE "--[^\n]*" "" indexes "${indexes}")
  # Matches leave out the closing ";": it would split the list.
  string(REGEX MATCHALL "CREATE TABLE W_[A-Za-z0-9_]+ *\\([^;]*\\)" creates "${tables}")
  if(NOT creates)
    message(FATAL_ERROR "${TABLES} holds no work table")
  endif()
  set(body "")
  foreach(create IN LISTS creates)
    string(REGEX REPLACE "^CREATE TABLE (W_[A-Za-z0-9_]+).*$" "\\1" name "${create}")
    string(REGEX REPLACE "^CREATE TABLE " "CREATE TABLE IF NOT EXISTS " create "${create}")
    string(REGEX MATCHALL "CREATE (UNIQUE )?INDEX [A-Za-z0-9_]+ +ON ${name} *\\([^;)]*\\)" own "${indexes}")
    set(index_text "")
    foreach(index IN LISTS own)
      string(REGEX REPLACE "^(CREATE [A-Z ]*INDEX) " "\\1 IF NOT EXISTS " index "${index}")
      string(APPEND index_text "${index};\n")
    endforeach()
    string(APPEND body "    {\"${name}\",\n     R\"sql(${create})sql\",\n     R\"sql(${index_text})sql\"},\n")
  endforeach()
  file(WRITE ${OUT}.part
       "// Written by the build from data/30_work.sql and data/40_indexes.sql; edit those.\n"
       "#include \"reports/work_tables.h\"\n\n"
       "namespace reports::detail {\n\n"
       "const WorkTableSql kWorkTables[] = {\n${body}};\n"
       "const int kWorkTableCount = int(sizeof kWorkTables / sizeof kWorkTables[0]);\n\n"
       "}  // namespace reports::detail\n")
  file(COPY_FILE ${OUT}.part ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.part)
  return()
endif()

set(TAKUCHO_WORK_TABLES_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

# Adds the written source to `target`; it is rewritten when either file changes.
function(takucho_work_tables target)
  set(tables ${CMAKE_SOURCE_DIR}/data/30_work.sql)
  set(indexes ${CMAKE_SOURCE_DIR}/data/40_indexes.sql)
  set(out ${CMAKE_BINARY_DIR}/generated/work_tables_sql.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DTABLES=${tables} -DINDEXES=${indexes} -DOUT=${out} -P ${TAKUCHO_WORK_TABLES_SCRIPT}
    DEPENDS ${tables} ${indexes} ${TAKUCHO_WORK_TABLES_SCRIPT}
    COMMENT "Writing the work tables' statements"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
