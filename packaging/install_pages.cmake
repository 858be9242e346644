# Installs the man pages for the prefix being installed to: each page names the package's
# documentation folder, /usr/share/doc/orvcat, which becomes the folder of this prefix.
# Included by the install script with ORVCAT_PAGES (the sources), ORVCAT_PAGE_DIR (where the
# pages are written, in the build tree), ORVCAT_DOCDIR and ORVCAT_MANDIR (relative to the
# prefix, or absolute) and ORVCAT_GZIP set.
if(IS_ABSOLUTE "${ORVCAT_DOCDIR}")
  set(docdir "${ORVCAT_DOCDIR}")
else()
  set(docdir "${CMAKE_INSTALL_PREFIX}/${ORVCAT_DOCDIR}")
endif()
if(IS_ABSOLUTE "${ORVCAT_MANDIR}")
  set(mandir "${ORVCAT_MANDIR}")
else()
  set(mandir "${CMAKE_INSTALL_PREFIX}/${ORVCAT_MANDIR}")
endif()
# A folder of this install's own: installs to other prefixes may run from the same tree at once.
string(RANDOM LENGTH 16 tag)
set(pages "${ORVCAT_PAGE_DIR}/install-${tag}")
file(MAKE_DIRECTORY "${pages}")
foreach(page IN LISTS ORVCAT_PAGES)
  get_filename_component(name "${page}" NAME)
  file(READ "${page}" text)
  string(REPLACE "/usr/share/doc/orvcat" "${docdir}" text "${text}")
  file(WRITE "${pages}/${name}" "${text}")
  # gzip -n keeps no name and no time stamp, so the same sources give the same package.
  execute_process(COMMAND "${ORVCAT_GZIP}" -9nf "${pages}/${name}"
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${name} failed")
  endif()
  file(INSTALL "${pages}/${name}.gz" DESTINATION "${mandir}/man1")
endforeach()
file(REMOVE_RECURSE "${pages}")
