# The Debian package: `cpack -G DEB` in a build folder makes brindlesky_<version>_amd64.deb (the project's version)
# holding the machine-wide install under /usr (/usr/lib/clap, /usr/lib/vst3, /usr/lib/lxvst, /usr/share/y-zo/Brindlesky,
# /usr/share/doc/brindlesky), whatever scope the build folder installs with, the module stripped and installed once,
# and with the dependencies dpkg-shlibdeps finds for the plug-in's libraries.
set(CPACK_PACKAGE_NAME brindlesky)
set(CPACK_PACKAGE_VENDOR y-zo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Debian's summary does not repeat the package's name.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo delay plug-in with coloured repeats (CLAP, VST 3, VST 2)")
set(CPACK_PACKAGE_DESCRIPTION "A stereo delay whose repeats pass through colour stages (compression, filtering, saturation, noise), with ducking, an LFO, a MIDI hold gate, freeze and tempo-synchronised delay times.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_CUSTOM_INSTALL_VARIABLES "BRINDLESKY_INSTALL=system")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "y-zo <${BRINDLESKY_SUPPORT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${BRINDLESKY_WEB_ADDRESS}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's module carries no symbols (the plug-in install strips it when asked; cpack asks).
set(CPACK_STRIP_FILES ON)
# Installed-Size counts the module once, not once more for each link to it.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebInstalledSize.cmake)
include(CPack)

# Debian's copyright notice of what a machine-wide install puts down (the product, and the DejaVu fonts its skin
# carries) and the changelog of the version, in <prefix>/share/doc/brindlesky as every package has them.
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog)
install(CODE "
  include(\"${PROJECT_SOURCE_DIR}/cmake/KtProductDataFolder.cmake\")
  kt_install_scope(\"${BRINDLESKY_INSTALL}\")
  if(BRINDLESKY_INSTALL STREQUAL \"system\")
    file(INSTALL \"${PROJECT_SOURCE_DIR}/cmake/debian/copyright\" \"${PROJECT_BINARY_DIR}/debian/changelog.gz\"
      DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/doc/brindlesky\")
  endif()
")
