#pragma once
#include <cstddef>
#include <cstdint>

// The built-in file icons as YIMG containers, in the order of YFileIcon;
// drawn and written at build time by tools/ostrel-fileicons.
struct YFileIconImage {
    const uint8_t* data;
    size_t size;
};
constexpr int32_t kFileIconImageCount = 9;
extern const YFileIconImage kFileIconImages[kFileIconImageCount];
