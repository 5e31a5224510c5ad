// Test-only stand-in for bcryptprimitives.dll under Wine 8, which lacks ProcessPrng: the Rust
// code inside libvips asks it for random bytes, as Windows 10 and later have it. The Wine prefix of
// a test run gets this file; real Windows and the setup program never see it.
#include <windows.h>

#include <bcrypt.h>

extern "C" __declspec(dllexport) BOOL WINAPI ProcessPrng(PBYTE daten, SIZE_T laenge)
{
    while (laenge > 0) {
        const ULONG stueck = laenge > 0x40000000 ? 0x40000000 : ULONG(laenge);
        if (BCryptGenRandom(nullptr, daten, stueck, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            return FALSE;
        daten += stueck;
        laenge -= stueck;
    }
    return TRUE;
}
