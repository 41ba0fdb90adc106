/*
 * Moves the settings of analyzer curves, a display spectrum and a sonogram palette between memory
 * and an XML item. The storing functions serve both directions: store.IsWriting() decides whether
 * values go out to the item or come back from it, so a name and its default stand in one place.
 * Spectra of another length pass through ResampleSpectrumTo1024 on their way in.
 */
#include "dsp/YAnalyzerCurveStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/YColor.h"
#include "dsp/YAttributeStore.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace {

void StoreFloat(YXMLStore& store, const char* name, float& value, float low, float high) {
    double number = value;
    YAttributeStore::Real(store, name, number, 1.0);
    if (!store.IsWriting()) value = float(std::clamp(number, double(low), double(high)));
}

// A colour equal to the default leaves no key and comes back as whatever default the reader
// passes, so both directions need the same default.
void StoreColor(YXMLStore& store, const char* name, uint32_t& value, uint32_t defaultValue) {
    if (store.IsWriting()) {
        if (value != defaultValue)
            YAttributeStore::Set(*store.item, name, YAttributeStore::TextValue(YColor(value).ToHexText()));
        return;
    }
    const YVariant* stored = YAttributeStore::Find(*store.item, name);
    value = stored ? YColor::FromHexText(stored->GetString()).GetValue() : defaultValue;
}

const char* const kWindowNames[9] = {"Rectangular", "Hamming",  "Hann",  "Blackman", "Cosine",
                                     "Lanczos",     "Bartlett", "Gauss", "Kaiser"};

} // namespace

void YAnalyzerCurveStyle::Store(YXMLStore& store) {
    StoreFloat(store, "Fill", fill, 0.0f, 1.0f);
    StoreFloat(store, "Line", line, 0.0f, 1.0f);
    YAttributeStore::Int(store, "LineWidth", lineWidth, 1, 1, 64);
    YAttributeStore::Bool(store, "Peaks", peaks, false);
    YAttributeStore::Bool(store, "ShowColorValues", showColorValues, false);
    YAttributeStore::Bool(store, "ShowColorValuesFill", showColorValuesFill, false);
    StoreColor(store, "Color0", color0, defaultColor0);
    StoreColor(store, "Color1", color1, defaultColor1);
}

void ResampleSpectrumTo1024(float* source, int32_t count, float* destination) {
    if (count < 1) return;
    // The copy allows stretching in place, which would otherwise overwrite points that are still
    // to be read.
    std::vector<float> copy(source, source + count);
    for (int32_t i = 0; i < kDisplaySpectrumPoints; i++) {
        if (count == 1) {
            destination[i] = copy[0];
            continue;
        }
        // The ends map onto the ends: with count 3, i = 1023 gives x = 2; j is held to 1 so that j
        // + 1 stays inside the copy, and t = 1 picks the last value.
        const double x = double(i) * (count - 1) / (kDisplaySpectrumPoints - 1);
        const int32_t j = std::min(int32_t(x), count - 2);
        const double t = x - j;
        destination[i] = float(copy[size_t(j)] * (1.0 - t) + copy[size_t(j + 1)] * t);
    }
}

void StoreSpectrumValues(float* values, YXMLStore& store) {
    if (store.IsWriting()) {
        uint8_t bytes[kDisplaySpectrumPoints * 4];
        for (int32_t i = 0; i < kDisplaySpectrumPoints; i++) {
            uint32_t word;
            std::memcpy(&word, &values[i], 4);
            // Shifting fixes the byte order whatever the machine's own: 1.0f is the word
            // 0x3F800000 and is stored as 00 00 80 3F.
            for (int32_t b = 0; b < 4; b++) bytes[4 * i + b] = uint8_t(word >> (8 * b));
        }
        YXMLBinaryValue::Set(*store.item, bytes, sizeof(bytes), false);
        return;
    }
    YMemoryStream stream;
    YXMLBinaryValue::ReadToStream(*store.item, stream, true);
    const int64_t size = stream.GetSize();
    if (size <= 3) return;
    // Left-over bytes are dropped: 4098 bytes give 1024 values. The cap of 2^24 values bounds the
    // allocation and keeps the later cast to int32_t in range.
    const int64_t count = std::min<int64_t>(size / 4, int64_t(1) << 24);
    std::vector<float> read(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; i++) {
        uint8_t bytes[4];
        stream.ReadRequired(bytes, 4);
        const uint32_t word = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                              uint32_t(bytes[3]) << 24;
        float v;
        std::memcpy(&v, &word, 4);
        read[size_t(i)] = std::isfinite(v) ? v : 0.0f;
    }
    if (count == kDisplaySpectrumPoints)
        std::copy(read.begin(), read.end(), values);
    else
        ResampleSpectrumTo1024(read.data(), int32_t(count), values);
}

void StoreSonogramPalette(uint32_t* colors, YXMLStore& store) {
    for (int32_t i = 0; i < 5; i++) {
        static constexpr const char* kNames[5] = {"Color0", "Color1", "Color2", "Color3", "Color4"};
        const char* name = kNames[i];
        if (store.IsWriting()) {
            YAttributeStore::Set(*store.item, name,
                                 YAttributeStore::TextValue(YColor(colors[i]).ToHexText()));
        } else if (const YVariant* stored = YAttributeStore::Find(*store.item, name)) {
            colors[i] = YColor::FromHexText(stored->GetString()).GetValue();
        }
    }
}

YKeywordTable<9>& GetWindowTypeNames() {
    // Built on the first call; callers share this one table through a modifiable reference.
    static YKeywordTable<9> names(kWindowNames);
    return names;
}
