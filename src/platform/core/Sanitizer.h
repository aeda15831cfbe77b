#pragma once

// Set when the address sanitizer watches this build: code that manages its
// own memory hands it to the plain allocator instead, so that every object
// stays watched.
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER 1
#endif
#endif
