# Run by cpack after it packs (CPACK_POST_BUILD_SCRIPTS), on the debug package it made, which
# Debian would not take as it is:
# - DEBIAN/md5sums lists the files by the absolute paths of cpack's own staging folder, where
#   dpkg wants them relative to the root ("usr/lib/debug/.build-id/..."): `dpkg --verify`
#   could not check them, and the package's bytes would depend on the folder cpack packed in;
# - it has no documents: Debian's debug packages link theirs to the main package's, which
#   they depend on in the same version (usr/share/doc/quarn-dbgsym -> quarn);
# - the symbol files are executable, where they are data.
# The package is unpacked, mended and packed again by dpkg-deb, whose time stamps are
# SOURCE_DATE_EPOCH's as cpack's are.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.ddeb$")
    continue()
  endif()
  set(tree "${package}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND ${DPKG_DEB} --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(STRINGS "${tree}/DEBIAN/md5sums" lines)
  set(mended "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([0-9a-f]+  ).*/(usr/lib/debug/.*)$" "\\1\\2" line "${line}")
    string(APPEND mended "${line}\n")
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${mended}")
  file(GLOB_RECURSE symbols "${tree}/usr/lib/debug/*.debug")
  file(CHMOD ${symbols} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  string(REGEX REPLACE "-dbgsym_.*$" "" main "${package}")
  get_filename_component(main "${main}" NAME)
  file(MAKE_DIRECTORY "${tree}/usr/share/doc")
  file(CREATE_LINK "${main}" "${tree}/usr/share/doc/${main}-dbgsym" SYMBOLIC)
  # xz at level 3: the 20 MB of symbols pack in a third of the time of level 6, dpkg's own,
  # for a tenth more bytes.
  execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz -z3 --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
