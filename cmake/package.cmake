# The Debian package: `cpack -G DEB` in the Release build folder makes
# nastro_<version>_amd64.deb with everything `cmake --install` puts under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nastro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Nastro <nastro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Simulatore di macchina di Turing a nastro singolo")
set(CPACK_PACKAGE_DESCRIPTION
    "Nastro simula una macchina di Turing a nastro singolo per la didattica: una finestra per scrivere ed eseguire i programmi (nastro) e un esecutore da riga di comando (nastro-run).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The runtime dependencies (GTK 2 and whatever else the programs link) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
