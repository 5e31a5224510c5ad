#include "basis/tasten.h"

namespace basis {

namespace {

// X11 and Wayland report X key symbols.
linkeTaste xSymbol(quint32 symbol)
{
    switch (symbol) {
    case 0xffe3: return linkeTaste::strg;  // Control_L
    case 0xffe1: return linkeTaste::shift; // Shift_L
    default: return linkeTaste::keine;
    }
}

// Windows: the scan code, with bit 8 set for the extended (right) Ctrl; right Shift has a code of its own.
linkeTaste windowsScanCode(quint32 code)
{
    switch (code) {
    case 0x1d: return linkeTaste::strg;
    case 0x2a: return linkeTaste::shift;
    default: return linkeTaste::keine;
    }
}

// macOS virtual key codes (kVK_Control, kVK_Shift).
linkeTaste macVirtualKey(quint32 code)
{
    switch (code) {
    case 0x3b: return linkeTaste::strg;
    case 0x38: return linkeTaste::shift;
    default: return linkeTaste::keine;
    }
}

} // namespace

linkeTaste linkeTasteErkennen(const QString &plattform, quint32 nativeScanCode, quint32 nativeVirtualKey)
{
    if (plattform == u"windows")
        return windowsScanCode(nativeScanCode);
    if (plattform == u"cocoa")
        return macVirtualKey(nativeVirtualKey);
    return xSymbol(nativeVirtualKey); // xcb, wayland, and offscreen in tests
}

} // namespace basis
