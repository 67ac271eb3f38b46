#pragma once

namespace ofdPublic {

// True in builds instrumented by the address sanitizer: one compiler announces it with
// a macro, the other only through __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OFD_PUBLIC_HAS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(OFD_PUBLIC_HAS_ASAN)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace ofdPublic
