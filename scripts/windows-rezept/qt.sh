# Qt 6.4.2 from Debian's source package, the smallest build Klangmal needs: Core, Gui, Widgets,
# Concurrent and Test, the windows and offscreen platforms; Debian's own Qt tools (moc, rcc, uic)
# serve as the host Qt.

qt_version() { quellversion qt6-base; }

qt_bauen() {
  local prefix=$1 quelle
  quelle="$(quelle_holen qt6-base)"
  # With OpenGL off, 6.4.2 still leaves dynamic OpenGL on, and the windows platform's window code
  # then reaches for OpenGL classes that were never built: it takes the path without OpenGL.
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$quelle/src/plugins/platforms/windows/qwindowswindow.cpp"
  grep -q '^#if QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)$' "$quelle/src/plugins/platforms/windows/qwindowswindow.cpp"
  # Debian's tarball lacks wintab (tablet events); Direct2D is a second painting engine we do not use.
  nice -n 19 cmake -S "$quelle" -B bau -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$wurzel/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF
  nice -n 19 cmake --build bau --parallel "$(kerne)"
  cmake --install bau
}
