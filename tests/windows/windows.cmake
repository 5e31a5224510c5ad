# Tests of the Windows build, run under Wine by ctest (scripts/test): every test program through
# wine.sh, Qt on its offscreen platform as on Linux. Only the tests that need no X display, browser
# or Unix tool are built; the real program under Wine has a test of its own.
set(KLANGMAL_WINDOWS_TESTS
  test_tasten test_kindprozess test_auftragsfaden
  test_konverter
  test_spalte test_geometrie test_scrollen test_punkteliste test_kommentartasten test_hinweislage test_fotobytes test_verlauf
  test_bildbibliothek
  test_zahltext test_seite test_seitenleser test_journal test_wiederherstellung test_startquellen test_hinzufuegen)

set(TESTPROGRAMM_MANIFEST ${CMAKE_CURRENT_LIST_DIR}/testprogramm.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/testprogramm.rc.in ${CMAKE_CURRENT_BINARY_DIR}/testprogramm.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/testprogramm.rc PROPERTIES
  OBJECT_DEPENDS ${TESTPROGRAMM_MANIFEST})
set(KLANGMAL_TESTPROGRAMM_RC ${CMAKE_CURRENT_BINARY_DIR}/testprogramm.rc)

add_library(bcryptprimitives SHARED ${CMAKE_CURRENT_LIST_DIR}/prozessprng.cpp)
set_target_properties(bcryptprimitives PROPERTIES PREFIX "")
target_link_libraries(bcryptprimitives PRIVATE bcrypt)
target_link_options(bcryptprimitives PRIVATE -static-libgcc)

find_program(WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
pkg_get_variable(vips_prefix vips-cpp prefix)
pkg_get_variable(portaudio_prefix portaudio-2.0 prefix)
klangmal_laufzeit_dlls(laufzeit)
get_target_property(qtcore Qt6::Core IMPORTED_LOCATION_RELEASE)
set(ordner)
foreach(pfad ${qtcore} ${laufzeit} ${KLANGMAL_FFMPEG_EXE})
  get_filename_component(o ${pfad} DIRECTORY)
  list(APPEND ordner ${o})
endforeach()
list(APPEND ordner ${vips_prefix}/bin ${portaudio_prefix}/bin)
list(REMOVE_DUPLICATES ordner)
# Windows paths through Wine's drive Z:, which is the Linux root.
list(TRANSFORM ordner PREPEND "Z:")
string(REPLACE "/" "\\" WINE_SUCHPFAD "${ordner}")
set(WINE_PRAEFIX ${PROJECT_BINARY_DIR}/wine)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/wine.sh
  INPUT ${CMAKE_CURRENT_BINARY_DIR}/wine.sh.vorlage
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(PROZESSPRNG $<TARGET_FILE:bcryptprimitives>)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine.sh.in ${CMAKE_CURRENT_BINARY_DIR}/wine.sh.vorlage @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_BINARY_DIR}/wine.sh)
