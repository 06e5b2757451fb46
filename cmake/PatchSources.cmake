# Applies patches to copies of a source tree's files (cmake -P, run by the build):
#   SOURCE_DIR  the unpacked source, never written to
#   OUTPUT_DIR  where the patched copies go, at the same relative paths
#   PATCHES     ';'-separated patch files, -p1 against SOURCE_DIR, applied in order
#   FILES       ';'-separated relative paths of every file the patches touch
# The copies are made afresh from the source each time, in a scratch folder, and are
# moved into place only once every patch applied whole: a patch that does not fit
# fails the build rather than leave a file half patched or unpatched.
foreach(_v SOURCE_DIR OUTPUT_DIR PATCHES FILES)
  if(NOT DEFINED ${_v})
    message(FATAL_ERROR "PatchSources.cmake: ${_v} is not set")
  endif()
endforeach()
find_program(PATCH_EXECUTABLE patch REQUIRED)

set(_scratch "${OUTPUT_DIR}.scratch")
file(REMOVE_RECURSE "${_scratch}")
foreach(_f IN LISTS FILES)
  get_filename_component(_d "${_scratch}/${_f}" DIRECTORY)
  file(COPY "${SOURCE_DIR}/${_f}" DESTINATION "${_d}")
endforeach()
foreach(_p IN LISTS PATCHES)
  execute_process(COMMAND "${PATCH_EXECUTABLE}" -p1 --batch --forward --silent --no-backup-if-mismatch
                          -d "${_scratch}" -i "${_p}"
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(NOT _rc EQUAL 0)
    file(REMOVE_RECURSE "${_scratch}")
    message(FATAL_ERROR "The patch ${_p} does not apply to ${SOURCE_DIR}:\n${_out}")
  endif()
endforeach()
foreach(_f IN LISTS FILES)
  get_filename_component(_d "${OUTPUT_DIR}/${_f}" DIRECTORY)
  file(MAKE_DIRECTORY "${_d}")
  file(COPY_FILE "${_scratch}/${_f}" "${OUTPUT_DIR}/${_f}")
endforeach()
file(REMOVE_RECURSE "${_scratch}")
