# The Windows build (cross-compiled with cmake/mingw-w64.cmake): the resource compiler for the
# program's icon, version and manifest, and pkg-config reading the .pc files of the cached Windows
# libraries (KLANGMAL_WINDOWS_WURZELN), never those of the Linux host.
enable_language(RC)
set(KLANGMAL_FFMPEG_EXE "" CACHE FILEPATH "ffmpeg.exe, das neben klangmal.exe installiert wird")
set(KLANGMAL_FFMPEG_LIZENZEN "" CACHE PATH "Ordner mit den Lizenztexten und der Quellangabe von ffmpeg und LAME")
set(pc_ordner)
foreach(w IN LISTS KLANGMAL_WINDOWS_WURZELN)
  if(EXISTS ${w}/lib/pkgconfig)
    list(APPEND pc_ordner ${w}/lib/pkgconfig)
  endif()
endforeach()
string(REPLACE ";" ":" pc_ordner "${pc_ordner}")
set(ENV{PKG_CONFIG_LIBDIR} "${pc_ordner}")
set(ENV{PKG_CONFIG_PATH} "")

# File names the compiler writes into the program (asserts in headers) name the piece of the
# cache and the project's folders by short names: the program is the same wherever the cache, the
# sources and the build lie.
foreach(w IN LISTS KLANGMAL_WINDOWS_WURZELN)
  get_filename_component(stueck ${w} DIRECTORY)
  get_filename_component(stueck ${stueck} NAME)
  add_compile_options(-ffile-prefix-map=${w}=${stueck})
endforeach()
add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=bau -ffile-prefix-map=${PROJECT_SOURCE_DIR}=klangmal)

# The DLLs of the compiler's own runtime, which klangmal.exe and Qt's libraries need beside them.
function(klangmal_laufzeit_dlls ergebnis)
  set(dlls)
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
      OUTPUT_VARIABLE pfad OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${pfad}" OR NOT EXISTS "${pfad}")
      message(FATAL_ERROR "Der Compiler kennt ${dll} nicht")
    endif()
    list(APPEND dlls ${pfad})
  endforeach()
  set(${ergebnis} ${dlls} PARENT_SCOPE)
endfunction()
