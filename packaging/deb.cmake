# The Debian package: `make deb` (cpack -G DEB on build/) turns the install
# rules, with the prefix /usr, into kova_VERSION_amd64.deb. Its dependencies
# come from the binaries (dpkg-shlibdeps); the desktop's caches (MIME types,
# menu entries, icons, GdkPixbuf loaders, shared libraries) are refreshed by
# the triggers of the packages that own them, so the package carries no
# maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kova)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kova developers <kova@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer, thumbnail filer and converter for MAG and Pi pictures")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kova shows MAG and Pi, the compressed 16- and 256-colour picture formats of
Japanese personal computers, and BMP. It holds the viewer kova, the thumbnail
filer kovafile, the converter kovaconv (to and from PNG, and the desktop's
thumbnailer), a Qt image plug-in and a GdkPixbuf loader, so that Qt and GTK
programs and file managers open MAG and Pi too, and libkovacodec.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The programs' own libraries, found beside them through $ORIGIN.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${KOVA_BIN_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)

# What Debian asks of every package's documentation folder.
set(kova_doc_dir ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${kova_doc_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${kova_doc_dir}
  COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${kova_doc_dir}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog
  COMMENT "Compressing the package's changelog")
add_custom_target(package_docs ALL DEPENDS ${kova_doc_dir}/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${kova_doc_dir}/changelog.gz
        DESTINATION share/doc/kova)

include(CPack)
