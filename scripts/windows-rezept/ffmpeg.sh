# The converter shipped beside klangmal.exe: ffmpeg from Debian's source package with LAME from
# Debian's, built for exactly what Klangmal asks of it (raw samples to MP3 and an MP3 back to raw
# samples, through pipes) and nothing else. No GPL part is enabled: the program is LGPL, as both
# libraries are. One static ffmpeg.exe, which needs no DLL beside it. Its sources and LAME are named
# by paths relative to its build folder: `ffmpeg -version` shows the configuration, and the
# asserts their file names, which then do not depend on where the cache lies.

ffmpeg_version() { quellversion lame; quellversion ffmpeg; }

ffmpeg_bauen() {
  local prefix=$1 lame ffmpeg
  local intern="$PWD/lame-prefix"
  lame="$(quelle_holen lame)"
  ffmpeg="$(quelle_holen ffmpeg)"

  (cd "$lame" &&
    nice -n 19 ./configure --host=x86_64-w64-mingw32 CC=x86_64-w64-mingw32-gcc-posix \
      --prefix="$intern" --enable-static --disable-shared --disable-frontend --disable-decoder &&
    nice -n 19 make -j"$(kerne)" && make install)

  mkdir -p ffmpeg-bau
  (cd ffmpeg-bau &&
    nice -n 19 "../$(basename "$ffmpeg")/configure" --prefix=/klangmal \
      --target-os=mingw32 --arch=x86_64 --cross-prefix=x86_64-w64-mingw32- \
      --cc=x86_64-w64-mingw32-gcc-posix --cxx=x86_64-w64-mingw32-g++-posix \
      --extra-cflags="-I../lame-prefix/include" \
      --extra-ldflags="-L../lame-prefix/lib -static -Wl,--no-insert-timestamp" \
      --disable-everything --disable-autodetect --disable-doc --disable-network \
      --disable-debug --disable-x86asm --enable-static --disable-shared \
      --disable-ffplay --disable-ffprobe \
      --enable-libmp3lame --enable-encoder=libmp3lame,pcm_s16le \
      --enable-decoder=mp3,mp3float,pcm_s16le --enable-demuxer=mp3,pcm_s16le \
      --enable-muxer=mp3,pcm_s16le --enable-protocol=pipe,file \
      --enable-filter=aresample,aformat,anull,atrim &&
    nice -n 19 make -j"$(kerne)" ffmpeg.exe)
  # Nothing of the GPL: the build says so itself.
  grep -q '^#define CONFIG_GPL 0' ffmpeg-bau/config.h

  mkdir -p "$prefix/bin" "$prefix/share/lizenzen"
  x86_64-w64-mingw32-strip -o "$prefix/bin/ffmpeg.exe" ffmpeg-bau/ffmpeg.exe
  cp "$ffmpeg/COPYING.LGPLv2.1" "$prefix/share/lizenzen/ffmpeg-LGPL-2.1.txt"
  cp "$lame/COPYING" "$prefix/share/lizenzen/lame-LGPL-2.txt"
  # Where the sources of this build are, as the LGPL asks.
  {
    echo "ffmpeg $(quellversion ffmpeg) und LAME $(quellversion lame), aus den Debian-Quellpaketen"
    echo "https://sources.debian.org/src/ffmpeg/$(quellversion ffmpeg)/"
    echo "https://sources.debian.org/src/lame/$(quellversion lame)/"
    echo
    echo "ffmpeg-Konfiguration:"
    sed -n 's/^#define FFMPEG_CONFIGURATION "\(.*\)"$/\1/p' ffmpeg-bau/config.h
  } >"$prefix/share/lizenzen/ffmpeg-quellen.txt"
}
