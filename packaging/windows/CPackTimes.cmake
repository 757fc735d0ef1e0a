# Run by cpack between staging and packing: every staged file and folder gets
# the time of the source (SOURCE_DATE_EPOCH, which CPackTime.cmake sets), so
# that the zip and the installer do not record when they were built.
foreach(root IN ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}")
  if(NOT root OR NOT IS_DIRECTORY "${root}")
    continue()
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${root}" ${entries}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
