#pragma once

#include <QString>
#include <QtGlobal>

namespace basis {

// Tells the left Ctrl and Shift keys from the right ones. Qt reports both sides as the same key;
// only the native codes differ, and each platform has its own.
enum class linkeTaste { keine, strg, shift };

linkeTaste linkeTasteErkennen(const QString &plattform, quint32 nativeScanCode, quint32 nativeVirtualKey);

} // namespace basis
