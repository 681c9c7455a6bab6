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
    # Screens and tables are designated initialisers that leave the members
    # they do not need at their defaults, which -Wextra would flag one by one.
    target_compile_options(${name} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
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

# takucho_every_screen(target): the target takes every object of the screen
# layers. Screens register themselves in the menu from their own files, which
# nothing else refers to: linked as static libraries, a file no one names is
# left out, and its screen with it.
function(takucho_every_screen target)
  foreach(layer shell masters projects entry reports export evaluation)
    target_sources(${target} PRIVATE
      "$<$<STREQUAL:$<TARGET_PROPERTY:${layer},TYPE>,STATIC_LIBRARY>:$<TARGET_OBJECTS:${layer}>>")
  endforeach()
endfunction()
