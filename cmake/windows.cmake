# The Windows build (cross-compiled with cmake/mingw-w64.cmake): the resource compiler for the
# program's icon, version and manifest, and pkg-config reading the .pc files of the cached Windows
# libraries (KLANGMAL_WINDOWS_WURZELN), never those of the Linux host.
enable_language(RC)
set(pc_ordner)
foreach(w IN LISTS KLANGMAL_WINDOWS_WURZELN)
  if(EXISTS ${w}/lib/pkgconfig)
    list(APPEND pc_ordner ${w}/lib/pkgconfig)
  endif()
endforeach()
string(REPLACE ";" ":" pc_ordner "${pc_ordner}")
set(ENV{PKG_CONFIG_LIBDIR} "${pc_ordner}")
set(ENV{PKG_CONFIG_PATH} "")
