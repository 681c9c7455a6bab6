# Puts the message catalogue data/Message.ini (SOURCE) beside the program
# (SHOWN) at every configure, so that a later version's messages reach it.
# One there that is not the build's last copy (COPY; the catalogue itself
# where an earlier build left none) was edited there: it is kept beside it,
# never lost, and the build says so, naming the file to edit instead.
#
# Run as a script (cmake -DSOURCE=… -DSHOWN=… -DCOPY=… -P MessageCatalogue.cmake)
# or included with those three set, at every configure.

if(EXISTS ${SHOWN})
  file(SHA256 ${SHOWN} shown)
  file(SHA256 ${SOURCE} source)
  set(copied "")
  if(EXISTS ${COPY})
    file(SHA256 ${COPY} copied)
  endif()
  if(NOT shown STREQUAL source AND NOT shown STREQUAL copied)
    string(TIMESTAMP stamp "%Y%m%d-%H%M%S")
    set(kept ${SHOWN}.edited-${stamp})
    set(n 1)
    while(EXISTS ${kept})
      math(EXPR n "${n} + 1")
      set(kept ${SHOWN}.edited-${stamp}-${n})
    endwhile()
    file(COPY_FILE ${SHOWN} ${kept})
    message(NOTICE "build: ${SHOWN} is not the build's last copy of ${SOURCE}: replaced by it "
                   "(edit ${SOURCE}, which every build copies); the one replaced is kept as ${kept}")
  endif()
endif()
get_filename_component(shown_dir ${SHOWN} DIRECTORY)
get_filename_component(copy_dir ${COPY} DIRECTORY)
file(MAKE_DIRECTORY ${shown_dir} ${copy_dir})
file(COPY_FILE ${SOURCE} ${SHOWN} ONLY_IF_DIFFERENT)
file(COPY_FILE ${SOURCE} ${COPY} ONLY_IF_DIFFERENT)
