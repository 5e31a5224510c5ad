# libvips for Windows as sharp ships it on npm: one DLL with all its libraries inside, and the
# headers and C++ wrapper sources in a second package. The wrapper is compiled here with mingw,
# the DLL gets an import library, and a pkg-config file lets Klangmal's CMake find it as on Linux.

vips_pakete=(
  "@img/sharp-libvips-win32-x64@1.3.3 sha512-+fifUVFjUSDG0J9GU4oGHVy2XkzPQr4ho0IyWGqn9UVwi087zMjiq8vknVjg09cybjgrVWsFsajUJCe4Wmf0hA=="
  "@img/sharp-libvips-dev@1.3.3 sha512-syHhSsbBWUnxSew+Cj2455Dwlp4FbaT+POspRb8KEfqRitbfzDU+Dc08tKDXjhqQNGriQeOq0MNifFydHj8XCA=="
)

vips_version() { printf '%s\n' "${vips_pakete[@]}"; }

# Fetches one npm package as its tarball, checks it against the recorded hash and unpacks it into
# the folder named by the package.
npm_paket_holen() {
  local paket=$1 integritaet=$2 ordner=$3 datei
  datei="$(npm pack --silent "$paket")"
  [ "sha512-$(node -e 'const c = require("crypto"), f = require("fs");
      process.stdout.write(c.createHash("sha512").update(f.readFileSync(process.argv[1])).digest("base64"))' "$datei")" \
      = "$integritaet" ] ||
    { echo "$paket: Prüfsumme stimmt nicht" >&2; return 1; }
  mkdir -p "$ordner"
  tar xzf "$datei" -C "$ordner" --strip-components=1
}

vips_bauen() {
  local prefix=$1 paket integritaet
  read -r paket integritaet <<<"${vips_pakete[0]}"
  npm_paket_holen "$paket" "$integritaet" win32
  read -r paket integritaet <<<"${vips_pakete[1]}"
  npm_paket_holen "$paket" "$integritaet" dev

  mkdir -p "$prefix/bin" "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/share/lizenzen"
  cp win32/lib/libvips-42.dll "$prefix/bin/"
  cp -r dev/include/. "$prefix/include/"
  cp win32/lib/glib-2.0/include/glibconfig.h "$prefix/include/glib-2.0/"
  rm -f "$prefix/include/index.js"
  cp win32/README.md "$prefix/share/lizenzen/libvips.md"
  cp win32/versions.json "$prefix/share/lizenzen/libvips-versionen.json"

  # Import library of the DLL, from the names it exports; dlltool names its members after the
  # path it is given, so it is made here and moved.
  gendef - win32/lib/libvips-42.dll >libvips-42.def
  x86_64-w64-mingw32-dlltool -d libvips-42.def -D libvips-42.dll -l libvips.dll.a
  mv libvips.dll.a "$prefix/lib/"

  # The C++ wrapper, as libvips-cpp would be (VImage.cpp includes vips-operators.cpp itself), its
  # files compiled side by side and archived in a fixed order without time stamps. Its asserts
  # name the headers without the cache's path.
  printf '%s\0' dev/cplusplus/V*.cpp | nice -n 19 xargs -0 -P "$(kerne)" -I{} \
    x86_64-w64-mingw32-g++-posix -O2 -std=c++17 -ffile-prefix-map="$prefix"=vips \
      -I"$prefix/include" -I"$prefix/include/glib-2.0" -c {} -o {}.o
  x86_64-w64-mingw32-gcc-ar-posix rcsD "$prefix/lib/libvips-cpp.a" $(printf '%s\n' dev/cplusplus/*.o | LC_ALL=C sort)

  cat >"$prefix/lib/pkgconfig/vips-cpp.pc" <<PC
prefix=$prefix
Name: vips-cpp
Description: libvips for Windows (sharp's build) with its C++ wrapper
Version: $(sed -n 's/.*"vips": "\(.*\)".*/\1/p' win32/versions.json)
Cflags: -I\${prefix}/include -I\${prefix}/include/glib-2.0
Libs: -L\${prefix}/lib -lvips-cpp -lvips
PC
}
