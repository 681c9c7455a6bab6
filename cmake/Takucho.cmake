# Headers nearly every source includes, precompiled once per target: the Qt
# headers dominate the build time otherwise.
set(TAKUCHO_PCH_CORE <QString> <QStringList> <QVariant> <QDate> <QList> <QHash>
    <QObject> <memory> <vector> <functional> <optional>)
set(TAKUCHO_PCH ${TAKUCHO_PCH_CORE} <QWidget>)

# takucho_library(name dir deps...): a static library of every source in dir.
# A folder with no sources yet becomes an interface library so the layering
# can be declared before the code exists.
function(takucho_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/\\.#")
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
    target_compile_options(${name} PRIVATE -Wall -Wextra)
    # Libraries below the widgets get the Qt Core headers only.
    if(name MATCHES "^platform_(text|profile|db)$")
      target_precompile_headers(${name} PRIVATE ${TAKUCHO_PCH_CORE})
    else()
      target_precompile_headers(${name} PRIVATE ${TAKUCHO_PCH})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
