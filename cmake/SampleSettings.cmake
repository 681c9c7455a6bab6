# Puts the sample Takucho.ini (data/Takucho.ini) beside the program, where
# there is none or where the one there is still the copy this put there:
# a file a clerk edited, or the one tools/run.sh wrote, is kept. The bytes
# it wrote stay beside the build's data (COPY), to tell its own copy apart.
#
# Run as a script (cmake -DSAMPLE=… -DINI=… -DCOPY=… -P SampleSettings.cmake)
# or included with those three set, at every configure.

set(write_ini TRUE)
if(EXISTS ${INI})
  # The sample itself counts as the copy: an earlier build's left no record.
  file(SHA256 ${INI} shown)
  file(SHA256 ${SAMPLE} sample)
  set(written "")
  if(EXISTS ${COPY})
    file(SHA256 ${COPY} written)
  endif()
  if(NOT shown STREQUAL sample AND NOT shown STREQUAL written)
    set(write_ini FALSE)
  endif()
endif()
if(write_ini)
  get_filename_component(copy_dir ${COPY} DIRECTORY)
  file(MAKE_DIRECTORY ${copy_dir})
  file(COPY_FILE ${SAMPLE} ${COPY} ONLY_IF_DIFFERENT)
  file(COPY_FILE ${SAMPLE} ${INI} ONLY_IF_DIFFERENT)
endif()
