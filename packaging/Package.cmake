# The Debian package (cpack -G DEB, or scripts/package): the program, its ALSA module
# (audioio/AlsaModule.h), its desktop entry, icon, AppStream metadata, the man page
# (docs/kavolt.1, and in Czech docs/kavolt.cs.1) and the Debian documents.
# Dependencies: the shared libraries' packages (dpkg-shlibdeps) plus the font packages
# whose faces stand in for the ones the window names, and Qt's Czech translation (its own
# dialogs in Czech, as the program's texts).

set(KAVOLT_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${KAVOLT_PACKAGING}/kavolt.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The man page, compressed as Debian wants it (reproducibly: no name, no time stamp).
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/kavolt.1)
  set(KAVOLT_MAN_GZ ${CMAKE_BINARY_DIR}/kavolt.1.gz)
  execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/kavolt.1 OUTPUT_FILE ${KAVOLT_MAN_GZ})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/kavolt.1)
  install(FILES ${KAVOLT_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# The Czech one beside it, where man finds it under a Czech locale (man/cs/man1).
if(EXISTS ${PROJECT_SOURCE_DIR}/docs/kavolt.cs.1)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man-cs)
  set(KAVOLT_MAN_CS_GZ ${CMAKE_BINARY_DIR}/man-cs/kavolt.1.gz)
  execute_process(COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/docs/kavolt.cs.1 OUTPUT_FILE ${KAVOLT_MAN_CS_GZ})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/kavolt.cs.1)
  install(FILES ${KAVOLT_MAN_CS_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/cs/man1)
endif()

# Debian wants the changelog compressed reproducibly (no name, no time stamp).
set(KAVOLT_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
execute_process(COMMAND gzip -9nc ${KAVOLT_PACKAGING}/changelog OUTPUT_FILE ${KAVOLT_CHANGELOG_GZ})
install(FILES ${KAVOLT_PACKAGING}/copyright ${KAVOLT_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kavolt COMPONENT Unspecified)
install(FILES ${KAVOLT_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME kavolt COMPONENT Unspecified)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavolt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "KAVOLT maintainers <maintainers@users.noreply.c-seed-b7f6af0c.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two AC voltmeters and a sine generator on the sound card")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "KAVOLT turns a PC sound card into a small bench of measuring instruments:
two AC voltmeters on the stereo line input, shown as auto-ranging needle
meters or large digital readouts of the true RMS voltage, and a sine
generator on the line output set with two sliders. The window is in Czech.
It plays and records through the sound server (PulseAudio or PipeWire).")
# A packaging revision makes it a non-native package, as its changelog is named.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libqt6charts6 (the plots) and libkissfft-float131 (the spectrum's FFT; built with
# libkissfft-dev, scripts/deps): by SHLIBDEPS.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, qt6-translations-l10n")
# qt6-wayland: without it a Wayland session runs the window through XWayland. The window's
# icon is built in as pictures (drawn from kavolt.svg with libqt6svg6 at build time).
# speech-dispatcher with espeak-ng's Czech voice: the talking meter (libspeechd2 itself: by SHLIBDEPS).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-pulse | pulseaudio, qt6-wayland, speech-dispatcher, speech-dispatcher-espeak-ng")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
