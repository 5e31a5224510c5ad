#pragma once

// Whether this test runs in a sanitizer's build (the presets asan and tsan): the sanitizer keeps
// freed memory in quarantine and counts its shadow memory to the process, so a bound on a
// process's memory measures the sanitizer there, not the program.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool unterSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool unterSanitizer = true;
#else
inline constexpr bool unterSanitizer = false;
#endif
#else
inline constexpr bool unterSanitizer = false;
#endif
