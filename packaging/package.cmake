# The DEB package: `cpack -G DEB` in the build folder, or the `package` target.
# Library dependencies come from the binaries themselves (dpkg-shlibdeps); the
# plugins Qt loads at run time are named here, since no binary links them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dialset)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The DialSet developers")
set(CPACK_PACKAGE_CONTACT "The DialSet developers <dialset@dialset.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "configure a nurse-call and emergency telephone dialler over its serial port")
set(CPACK_PACKAGE_DESCRIPTION
    "DialSet reads the settings a room-level nurse-call and emergency telephone\n\
dialler holds, stores new ones over its serial port, and proves by reading\n\
back that the unit holds exactly what was stored. Twelve palettes keep\n\
prepared settings. dialsim, a simulated unit on a pseudo-terminal, comes\n\
with it for trying DialSet without a unit.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://dialset.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The scalable icon, in the window and in the menu, is read by Qt's SVG plugin.
set(dialset_runtime_plugins libqt6svg6)
if(TARGET history)
  # The history is kept through Qt SQL's SQLite driver, a plugin; Qt SQL
  # itself comes from the binaries.
  list(APPEND dialset_runtime_plugins libqt6sql6-sqlite)
endif()
list(JOIN dialset_runtime_plugins ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
if(TARGET teamsync)
  # A team's shared history on PostgreSQL goes through Qt SQL's PostgreSQL
  # driver, a plugin; a PC without a team server does without it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libqt6sql6-psql)
endif()

include(CPack)
