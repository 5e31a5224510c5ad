# Windows: what the setup program installs, as one folder: klangmal.exe with Qt's libraries and
# the plugins it loads, libvips, PortAudio, the compiler's runtime, Qt's German texts, ffmpeg.exe
# beside the program (where the converter search looks first) and the licences of all of them.
# `cmake --install` into an empty folder lays it out; scripts/windows packs that folder with NSIS.

pkg_get_variable(vips_prefix vips-cpp prefix)
pkg_get_variable(portaudio_prefix portaudio-2.0 prefix)

klangmal_laufzeit_dlls(laufzeit)

install(FILES
  $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> $<TARGET_FILE:Qt6::Concurrent>
  ${vips_prefix}/bin/libvips-42.dll
  ${portaudio_prefix}/bin/libportaudio-2.dll
  ${laufzeit}
  ${CMAKE_CURRENT_LIST_DIR}/qt.conf
  DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION plugins/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION plugins/styles)
# Debian's German texts of the same Qt version; a .qm file is the same on every system.
install(FILES /usr/share/qt6/translations/qtbase_de.qm DESTINATION translations)
if(KLANGMAL_FFMPEG_EXE)
  install(PROGRAMS ${KLANGMAL_FFMPEG_EXE} DESTINATION .)
endif()

# The licences: Klangmal's own, and each library's as its source states it.
install(FILES ${PROJECT_SOURCE_DIR}/paket/copyright DESTINATION lizenzen RENAME klangmal.txt)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lizenzen.txt DESTINATION lizenzen RENAME LIESMICH.txt)
install(FILES /usr/share/doc/libqt6core6/copyright DESTINATION lizenzen RENAME qt.txt)
install(FILES /usr/share/doc/gcc-mingw-w64-base/copyright DESTINATION lizenzen RENAME gcc-laufzeit.txt)
install(FILES /usr/share/doc/mingw-w64-common/copyright DESTINATION lizenzen RENAME mingw-w64.txt)
install(FILES ${vips_prefix}/share/lizenzen/libvips.md DESTINATION lizenzen RENAME libvips.txt)
install(FILES ${portaudio_prefix}/share/lizenzen/portaudio.txt DESTINATION lizenzen)
install(FILES /usr/share/common-licenses/LGPL-2.1 DESTINATION lizenzen RENAME LGPL-2.1.txt)
install(FILES /usr/share/common-licenses/LGPL-3 DESTINATION lizenzen RENAME LGPL-3.txt)
install(FILES /usr/share/common-licenses/GPL-3 DESTINATION lizenzen RENAME GPL-3.txt)
if(KLANGMAL_FFMPEG_LIZENZEN)
  install(DIRECTORY ${KLANGMAL_FFMPEG_LIZENZEN}/ DESTINATION lizenzen)
endif()
