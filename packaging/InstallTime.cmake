# Runs at install time, where the install prefix is finally known:
# `cmake --install --prefix` and CPack choose it after configuring. DESTDIR
# is a staging folder that the programs will not run from.

# `dir` under the install prefix, unless it is absolute already.
function(zelmora_installed_path dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
    set(${out} "${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# A menu entry must name the program where it is installed.
# Writes `template` (with @EXEC@ and @TRY_EXEC@) as `name` into
# `applications_dir`, for `program` installed in `program_dir`.
function(zelmora_install_desktop_entry template name program_dir program applications_dir scratch)
  zelmora_installed_path("${program_dir}" program_dir)
  zelmora_installed_path("${applications_dir}" applications_dir)
  set(path "${program_dir}/${program}")

  # TryExec is a plain string; Exec is a command line, where a path with
  # reserved characters goes in double quotes and % is doubled. Both then
  # get the string escape for backslashes.
  set(exec "${path}")
  if(path MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${path}")
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "%" "%%" exec "${exec}")
  string(REPLACE "\\" "\\\\" EXEC "${exec}")
  string(REPLACE "\\" "\\\\" TRY_EXEC "${path}")

  # A scratch file per destination, so that two installs at once do not
  # write each other's entry.
  string(SHA1 key "$ENV{DESTDIR}${applications_dir}")
  configure_file("${template}" "${scratch}/${key}/${name}" @ONLY)
  file(INSTALL DESTINATION "${applications_dir}" TYPE FILE FILES "${scratch}/${key}/${name}"
    PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# A shell script `name` in `bin_dir` that runs `program` from `program_dir`
# (`template` with @PROGRAM@, quoted for the shell).
function(zelmora_install_launcher template name program_dir program bin_dir scratch)
  zelmora_installed_path("${program_dir}" program_dir)
  zelmora_installed_path("${bin_dir}" bin_dir)
  string(REPLACE "'" "'\\''" PROGRAM "${program_dir}/${program}")
  set(PROGRAM "'${PROGRAM}'")
  string(SHA1 key "$ENV{DESTDIR}${bin_dir}")
  configure_file("${template}" "${scratch}/${key}/${name}" @ONLY)
  file(INSTALL DESTINATION "${bin_dir}" TYPE PROGRAM FILES "${scratch}/${key}/${name}"
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endfunction()

# What dh_strip does to a program: strip it, and drop the compiler's
# .comment and the .note section, of no use in a stripped program.
function(zelmora_strip_notes strip program_dir program)
  if(CMAKE_INSTALL_DO_STRIP)
    zelmora_installed_path("${program_dir}" program_dir)
    execute_process(COMMAND "${strip}" --remove-section=.comment --remove-section=.note
      "$ENV{DESTDIR}${program_dir}/${program}" COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()
