# PortAudio 19.6 from Debian's source package with the three Windows sound systems Klangmal may meet:
# MME, DirectSound and WASAPI. The WASAPI file includes its headers only for MSVC, under their MSVC
# spellings; mingw-w64 has them too, in lower case, the property keys in a header of their own, and
# newer than the copies PortAudio brings for old mingw versions, which go.

portaudio_version() { quellversion portaudio19; }

portaudio_bauen() {
  local prefix=$1 quelle
  quelle="$(quelle_holen portaudio19)"
  cd "$quelle"
  sed -i \
    -e 's/^#if defined(_MSC_VER) && (_MSC_VER >= 1400)$/#if (defined(_MSC_VER) \&\& (_MSC_VER >= 1400)) || defined(__MINGW64_VERSION_MAJOR)/' \
    -e 's/<Avrt.h>/<avrt.h>/' -e 's/<Audioclient.h>/<audioclient.h>/' \
    -e 's/<functiondiscoverykeys.h>/<functiondiscoverykeys_devpkey.h>/' \
    src/hostapi/wasapi/pa_win_wasapi.c
  grep -q '__MINGW64_VERSION_MAJOR)$' src/hostapi/wasapi/pa_win_wasapi.c
  rm -f src/hostapi/wasapi/mingw-include/*.h
  CC=x86_64-w64-mingw32-gcc-posix nice -n 19 ./configure --host=x86_64-w64-mingw32 \
    --with-winapi=wmme,directx,wasapi --enable-shared --disable-static --prefix="$prefix"
  nice -n 19 make -j"$(kerne)"
  # Debian's old libtool makes an archive and names it .dll: the DLL is linked here from the
  # objects it built, with an import library beside it. Both are made under their bare names and
  # moved: the linker picks the DLL's base address from the name it writes, and the import
  # library's names come from its path.
  mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/share/lizenzen"
  x86_64-w64-mingw32-gcc-posix -shared -o libportaudio-2.dll \
    $(find src -name '*.o' | LC_ALL=C sort) \
    -Wl,--no-insert-timestamp -Wl,--out-implib,libportaudio.dll.a \
    -lwinmm -ldsound -lole32 -luuid -lksuser -lsetupapi
  mv libportaudio-2.dll "$prefix/bin/"
  mv libportaudio.dll.a "$prefix/lib/"
  cp include/portaudio.h include/pa_win_*.h "$prefix/include/"
  cp LICENSE.txt "$prefix/share/lizenzen/portaudio.txt"
  cat >"$prefix/lib/pkgconfig/portaudio-2.0.pc" <<PC
prefix=$prefix
Name: PortAudio
Description: Portable audio I/O for Windows (MME, DirectSound, WASAPI)
Version: 19
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lportaudio
PC
}
