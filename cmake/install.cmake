# Installation in the places a Linux desktop program has (cmake --install, DESTDIR for a staging
# root) and a Debian package of it (cpack -G DEB). The program looks for help/ and reports/ next to
# itself and then in ../share/vuzire/, so the installed tree works from any prefix.
include(GNUInstallDirs)

install(TARGETS vuzire RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vuzire/help)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/reports/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vuzire/reports)
# The change history; the program carries its own copy and writes it into the update folder.
install(FILES ${PROJECT_SOURCE_DIR}/src/resources/texts/BitteLesen.txt DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/resources/images/vuzire.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/dist/vuzire.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

set(CPACK_PACKAGE_NAME vuzire)
set(CPACK_PACKAGE_VENDOR "VU-ZIRE")
set(CPACK_PACKAGE_CONTACT "VU-ZIRE <vuzire@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Etat- und Inventarverwaltung einer Schule")
set(CPACK_PACKAGE_DESCRIPTION
    "VU-ZIRE verwaltet den Etat und das Inventar einer allgemeinbildenden Schule auf xBase-Dateien.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The shared libraries come from dpkg-shlibdeps; what the program loads or calls at run time does
# not show there: Qt's platform and SVG plugins, Qt's German texts, the fonts the printouts name
# and xdg-open (news, web links, the spreadsheet hand-over).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, xdg-utils, fonts-liberation2, fonts-dejavu-core")
include(CPack)
