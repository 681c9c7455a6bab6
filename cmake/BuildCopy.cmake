# Puts a file of data/ (SOURCE) beside the program (SHOWN). The bytes it
# wrote stay beside the build's data (COPY), to tell its own copy from one
# edited there; where an earlier build left no record, SOURCE itself counts
# as its copy. EDITED says what becomes of an edited one:
#   keep   left as it is (Takucho.ini: whoever set the computer up owns it)
#   aside  replaced all the same, so that a later version's texts reach the
#          program, but kept beside it as <name>.edited-<date>-<time>, never
#          lost, and told, naming the file to edit instead (Message.ini)
#
# Run as a script (cmake -DSOURCE=… -DSHOWN=… -DCOPY=… -DEDITED=… -P BuildCopy.cmake)
# or included with those four set, at every configure.

set(edited FALSE)
if(EXISTS ${SHOWN})
  file(SHA256 ${SHOWN} shown)
  file(SHA256 ${SOURCE} source)
  set(copied "")
  if(EXISTS ${COPY})
    file(SHA256 ${COPY} copied)
  endif()
  if(NOT shown STREQUAL source AND NOT shown STREQUAL copied)
    set(edited TRUE)
  endif()
endif()
if(edited AND EDITED STREQUAL "aside")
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
  set(edited FALSE)
endif()
if(NOT edited)
  get_filename_component(shown_dir ${SHOWN} DIRECTORY)
  get_filename_component(copy_dir ${COPY} DIRECTORY)
  file(MAKE_DIRECTORY ${shown_dir} ${copy_dir})
  file(COPY_FILE ${SOURCE} ${COPY} ONLY_IF_DIFFERENT)
  file(COPY_FILE ${SOURCE} ${SHOWN} ONLY_IF_DIFFERENT)
endif()
