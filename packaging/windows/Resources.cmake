# The Windows programs' own resources: the icon (made from the PNGs in
# packaging/icons), the manifest and the version. Included by the top level
# in the Windows build; keeper/ and legend/ call zelmora_windows_resources.
enable_language(RC)

# Stdlib Python packs the icon; Debian's own first.
find_program(ZELMORA_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(ZELMORA_PYTHON NAMES python3 REQUIRED)

# Company and copyright as the LICENSE states them.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE ZELMORA_COPYRIGHT REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) [0-9, -]+ " "" ZELMORA_COPYRIGHT_HOLDER "${ZELMORA_COPYRIGHT}")
set(ZELMORA_COPYRIGHT "${ZELMORA_COPYRIGHT}. MIT License")

# Windows versions have four numbers.
set(ZELMORA_RC_VERSION "")
foreach(part IN ITEMS MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND ZELMORA_RC_VERSION 0)
  else()
    list(APPEND ZELMORA_RC_VERSION ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN ZELMORA_RC_VERSION "." ZELMORA_VERSION4)
list(JOIN ZELMORA_RC_VERSION "," ZELMORA_RC_VERSION)

set(ZELMORA_WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})

# Gives `target` (the program PROGRAM.exe) its icon, drawn as packaging/icons/ICON-*.png,
# its manifest and its version, with DESCRIPTION as the file's description.
function(zelmora_windows_resources target program icon description)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/resources)
  set(PROGRAM ${program})
  set(DESCRIPTION "${description}")
  set(ICON ${out}/${program}.ico)
  set(MANIFEST ${out}/${program}.exe.manifest)

  set(pngs "")
  foreach(size IN ITEMS 16 24 32 48 64 128 256)
    list(APPEND pngs ${PROJECT_SOURCE_DIR}/packaging/icons/${icon}-${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${ICON}
    COMMAND ${ZELMORA_PYTHON} ${ZELMORA_WINDOWS_DIR}/make_ico.py ${ICON} ${pngs}
    DEPENDS ${ZELMORA_WINDOWS_DIR}/make_ico.py ${pngs}
    COMMENT "Packing the icon of ${program}.exe" VERBATIM)
  configure_file(${ZELMORA_WINDOWS_DIR}/program.manifest.in ${MANIFEST} @ONLY)
  configure_file(${ZELMORA_WINDOWS_DIR}/program.rc.in ${out}/${program}.rc @ONLY)

  # A library of its own, without the C++ options, which windres does not take.
  add_library(${target}_resources OBJECT ${out}/${program}.rc ${ICON})
  set_target_properties(${target}_resources PROPERTIES COMPILE_OPTIONS "")
  set_source_files_properties(${out}/${program}.rc PROPERTIES OBJECT_DEPENDS "${ICON};${MANIFEST}")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_resources>)
  # The installer shows the program's icon too.
  set_property(TARGET ${target} PROPERTY ZELMORA_ICON ${ICON})
endfunction()
