# Qt 6.4.2 from Debian's source package, the smallest build Klangmal needs: Core, Gui, Widgets,
# Concurrent and Test, the windows and offscreen platforms; Debian's own Qt tools (moc, rcc, uic)
# serve as the host Qt. Left out, beyond the modules Klangmal does not link: the minimal platform
# and the Linux framebuffer helpers, PDF writing, Markdown and ODF text, and the widgets and
# dialogs no window of Klangmal shows (MDI, calendar and date editing, dial, LCD number, font and
# colour dialogs, font box, wizard, undo view, key sequence editor, syntax highlighter).

qt_version() { quellversion qt6-base; }

qt_bauen() {
  local prefix=$1 quelle
  quelle="$(quelle_holen qt6-base)"
  # Two places of 6.4.2's windows platform that do not build with what is switched off below: with
  # OpenGL off, dynamic OpenGL stays on, and the window code reaches for OpenGL classes that were
  # never built; with Direct2D off, the DirectWrite font database is not built, yet the platform
  # offers it (only on request; the default is the GDI one). Both take the path without.
  local windows="$quelle/src/plugins/platforms/windows"
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' "$windows/qwindowswindow.cpp"
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$windows/qwindowsintegration.cpp"
  grep -q '^#if QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)$' "$windows/qwindowswindow.cpp"
  grep -q '^#if QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)$' "$windows/qwindowsintegration.cpp"
  # The minimal platform and the framebuffer and device helpers (Linux's) are built on every
  # system; nothing here loads them.
  sed -i '/^    add_subdirectory(minimal)$/d' "$quelle/src/plugins/platforms/CMakeLists.txt"
  sed -i '/^add_subdirectory(\(devicediscovery\|fbconvenience\))$/d' "$quelle/src/platformsupport/CMakeLists.txt"
  ! grep -q 'add_subdirectory(minimal)$' "$quelle/src/plugins/platforms/CMakeLists.txt"
  ! grep -q 'add_subdirectory(fbconvenience)$' "$quelle/src/platformsupport/CMakeLists.txt"
  # Debian's tarball lacks wintab (tablet events); Direct2D is a second painting engine we do not
  # use. The file names Qt's asserts keep (even in a release build) name the source without the
  # cache's path, so that Qt's DLLs are the same wherever the cache lies.
  nice -n 19 cmake -S "$quelle" -B bau -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$wurzel/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$quelle=qtbase -ffile-prefix-map=$PWD/bau=bau" \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$quelle=qtbase -ffile-prefix-map=$PWD/bau=bau" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF \
    -DFEATURE_pdf=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF \
    -DFEATURE_textodfwriter=OFF -DFEATURE_mdiarea=OFF -DFEATURE_calendarwidget=OFF \
    -DFEATURE_datetimeedit=OFF -DFEATURE_dial=OFF -DFEATURE_lcdnumber=OFF -DFEATURE_fontdialog=OFF \
    -DFEATURE_colordialog=OFF -DFEATURE_fontcombobox=OFF -DFEATURE_wizard=OFF \
    -DFEATURE_undoview=OFF -DFEATURE_keysequenceedit=OFF -DFEATURE_syntaxhighlighter=OFF
  nice -n 19 cmake --build bau --parallel "$(kerne)"
  cmake --install bau
}
