# Run by cpack between staging and packing: every staged directory gets the
# same mode whatever the packer's umask (CMake makes the directories it
# creates with the umask applied).
foreach(root IN ITEMS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" "${CPACK_TEMPORARY_DIRECTORY}")
  if(NOT root OR NOT IS_DIRECTORY "${root}")
    continue()
  endif()
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${root}/*")
  set(directories "${root}")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      list(APPEND directories "${entry}")
    endif()
  endforeach()
  file(CHMOD ${directories} DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
