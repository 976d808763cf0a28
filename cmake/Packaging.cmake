# The Debian package: `cpack` in the build folder makes kvarnol_<version>_<arch>.deb,
# which a workshop's machine installs with `apt install ./kvarnol_*.deb`.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvarnol)
set(CPACK_PACKAGE_VENDOR "Kvarnol s.r.o.")
set(CPACK_PACKAGE_CONTACT "Kvarnol s.r.o. <podpora@kvarnol.cz>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "identification of engine control unit files")
set(CPACK_PACKAGE_DESCRIPTION
    "Kvarnol finds the identification string (order numbers, software version) in
an engine control unit's firmware file (.BIN) and shows it. Two panels let a
car workshop compare the original file read from the car with the tuning file
that is to be written back. The window speaks Czech. kvarnol-id gives the
same search on the command line.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kvarnol.cz")
# The libraries come from the programs' own links (dpkg-shlibdeps); the
# font that the windows were laid out for and Qt's own Czech texts are
# read at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra, qt6-translations-l10n")

include(CPack)
