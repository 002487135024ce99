# The Debian package: `cpack -G DEB` in a build folder makes brindlesky_<version>_amd64.deb holding the machine-wide
# install under /usr (/usr/lib/clap, /usr/lib/vst3, /usr/lib/lxvst, /usr/share/y-zo/Brindlesky), whatever scope the
# build folder installs with, and with the dependencies dpkg-shlibdeps finds for the plug-in's libraries.
set(CPACK_PACKAGE_NAME brindlesky)
set(CPACK_PACKAGE_VENDOR y-zo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Brindlesky stereo delay plug-in (CLAP, VST 3, VST 2)")
set(CPACK_PACKAGE_DESCRIPTION "A stereo delay whose repeats pass through colour stages (compression, filtering, saturation, noise), with ducking, an LFO, a MIDI hold gate, freeze and tempo-synchronised delay times.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_CUSTOM_INSTALL_VARIABLES "BRINDLESKY_INSTALL=system")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "y-zo <support@y-zo.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://y-zo.example/brindlesky")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
