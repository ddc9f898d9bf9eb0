# Run by `cmake --install`: the desktop entry and the command bin/orvik for the
# prefix given at install time, both listed in install_manifest.txt (file(INSTALL)
# records what it installs), so that an uninstall by the manifest removes them.
# Set by the install code before: ORVIK_SOURCE_DIR, ORVIK_BINARY_DIR, ORVIK_INSTALL_DIR.

# The Exec line names the program as one argument in double quotes, so that
# the desktop starts it from a path with a space or a reserved character:
# within the quotes '"', '`', '$' and '\' take a backslash, then
# every backslash is doubled for the string value; a '%' is written "%%".
set(program "${CMAKE_INSTALL_PREFIX}/${ORVIK_INSTALL_DIR}/orvik")
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "\\" "\\\\" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ORVIK_EXEC "\"${quoted}\"")

set(staging "${ORVIK_BINARY_DIR}/install-staging")
file(REMOVE_RECURSE "${staging}")
file(MAKE_DIRECTORY "${staging}")
configure_file("${ORVIK_SOURCE_DIR}/app/desktop/orvik.desktop.in" "${staging}/orvik.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES "${staging}/orvik.desktop")
# The command is a relative link to the program: the installed tree can move whole.
file(CREATE_LINK "../${ORVIK_INSTALL_DIR}/orvik" "${staging}/orvik" SYMBOLIC)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE FILE FILES "${staging}/orvik")
file(REMOVE_RECURSE "${staging}")
