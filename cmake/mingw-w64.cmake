# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which has
# std::thread and std::jthread). Used for the cached Qt and for Klangmal itself.
#
# KLANGMAL_WINDOWS_WURZELN lists the prefixes of the cached Windows libraries (Qt, PortAudio,
# libvips): they join the mingw folder as roots, so that nothing from the Linux host is found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-gcc-ranlib-posix CACHE FILEPATH "")

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KLANGMAL_WINDOWS_WURZELN)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KLANGMAL_WINDOWS_WURZELN})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No time stamp in the PE header and export table of what is linked: two links of the same
# objects give the same bytes.
foreach(art EXE SHARED MODULE)
  set(CMAKE_${art}_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
endforeach()
