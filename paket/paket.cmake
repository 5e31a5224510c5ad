# The Debian package (scripts/paket): CPack's DEB generator over the project's install rules, under
# the prefix /usr. Its version is the project's; its dependencies are read from the binary by
# dpkg-shlibdeps, plus the programs and plugins it loads at run time.

set(KLANGMAL_BETREUER "Die Klangmal-Entwickler <klangmal@example.org>" CACHE STRING
  "Name und Adresse im Feld Maintainer des Debian-Pakets")

# The copyright file and a compressed changelog belong in every Debian package (a native one:
# the upstream version is the package version).
execute_process(COMMAND date -u -R -d "${KLANGMAL_DATUM} 12:00"
  OUTPUT_VARIABLE KLANGMAL_DATUM_RFC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/paket/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/paket/changelog.gz
  COMMAND gzip -9nkf changelog
  DEPENDS ${PROJECT_BINARY_DIR}/paket/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/paket VERBATIM)
add_custom_target(klangmal_paketdateien ALL DEPENDS ${PROJECT_BINARY_DIR}/paket/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PROJECT_BINARY_DIR}/paket/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME klangmal)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Die Klangmal-Entwickler")
set(CPACK_PACKAGE_CONTACT "${KLANGMAL_BETREUER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Run, not linked: ffmpeg encodes every recording; Qt's window-system plugins come as a
# recommendation of Qt only, and without them no window opens; Qt's German translation makes its
# own buttons and dialogs speak German.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "ffmpeg, qt6-qpa-plugins, qt6-translations-l10n")
# The ALSA default device reaches PulseAudio through these plugins.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gesprochene Rückmeldungen zu Bildern")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Klangmal zeigt Fotos untereinander in einem Fenster. Man zeigt mit der Maus
auf eine Stelle, hält eine Taste und spricht: Die Stelle bekommt einen
farbigen Punkt mit dem Kommentar.

Alles zusammen wird zu einer einzigen Datei, feedback.html, mit den Bildern
und den Aufnahmen darin. Der Empfänger öffnet sie in jedem aktuellen Browser,
klickt die Punkte an und hört die Kommentare.")
include(CPack)
