// Reads hostile style packs as a style does: the library, the definition
// with its fonts, the message bitmaps, every image and mask it names, the
// standard icons, and decodes stored cursor pictures. Every way in must end with a style
// or a YException, never a crash, a hang or a read outside the input. The
// first byte chooses what the rest is:
//   0: a whole pack (resource library);
//   1: the definition as XML text, packed with a small set of valid images;
//   2, 4: one resource of a valid definition: a "MASK" mask, a PNG image;
//   3: a stored cursor picture (a zlib-deflated TGA file).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YImage.h"
#include "gui/style/YPackStyle.h"
#include "gui/style/YStyleImageEntry.h"
#include "gui/style/YStylePackWriter.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"

namespace StylePackFuzzDetail {

// Names the pack may hold; each is read the way the style reads it.
const char* const kImages[] = {"knob", "checkon", "checkgrayed", "radioon", "bitmapyes", "bitmapno"};
const char* const kMasks[] = {"ccbon", "ccboff", "ccbgrayed", "stdicon13_000", "stdicon26_000"};

// A definition that reads: fonts from the system, the check-box icons.
void ValidDefinition(YXMLItem& root) {
    root.SetName(YString("style"));
    YXMLItem& fonts = root.AddSubItem(YString("fonts"));
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        YVariant height;
        height.SetInt(12);
        font.SetAttribute(YHashedString("height"), height);
        YVariant face;
        face.SetText(YString("DejaVu Sans"));
        font.AddSubItem(YString("face")).SetAttribute(YHashedString("name"), face);
    }
}

void ReadEverything(std::shared_ptr<YResourceLibrary> library) {
    YPackStyle style;
    style.SetResources(library);
    try {
        style.LoadSettings(YXMLItem());
        style.LoadDefinition(nullptr);
    } catch (const YException&) {
    }
    for (int32_t icon : {0, 26, 137}) (void)style.GetIconMask(icon);
    for (const char* name : kImages) {
        YBitmap bitmap;
        try {
            style.LoadImage(bitmap, YString::FromUtf8(name), true);
        } catch (const YException&) {
        }
        if (bitmap.GetPixelCount() > YImage::GetPixelLimit()) std::abort();
    }
    for (const char* name : kMasks) {
        YAlphaMask mask;
        style.LoadMask(mask, YString::FromUtf8(name), true);
        if (mask.GetPixelCount() > YImage::GetPixelLimit()) std::abort();
    }
}

std::shared_ptr<YResourceLibrary> Packed(const YXMLItem& definition, const char* name, const uint8_t* bytes,
                                         int64_t size, bool compress) {
    YStylePackWriter writer(definition);
    if (name) writer.Add(YString::FromUtf8(name), bytes, size, compress);
    YMemoryStream packed;
    writer.Write(packed);
    packed.Seek(0, 0);
    auto library = std::make_shared<YResourceLibrary>();
    library->Load(packed);
    return library;
}

} // namespace StylePackFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace StylePackFuzzDetail;
    if (size == 0) return 0;
    static const bool started = (YFont::InitializeLibrary(), true);
    (void)started;
    SetInflateLimit(int64_t(1) << 22);
    YImage::SetPixelLimit(int64_t(1) << 20);
    const uint8_t* bytes = data + 1;
    const int64_t count = int64_t(size - 1);
    try {
        switch (data[0] % 5) {
        case 0: {
            auto library = std::make_shared<YResourceLibrary>();
            YMemoryStream stream(const_cast<uint8_t*>(bytes), count);
            library->Load(stream);
            ReadEverything(library);
            break;
        }
        case 1: {
            YXMLItem definition;
            YMemoryStream text(const_cast<uint8_t*>(bytes), count);
            YXMLDocument::LoadXMLText(definition, text);
            ReadEverything(Packed(definition, nullptr, nullptr, 0, false));
            break;
        }
        case 3: {
            // Never throws: a damaged picture leaves the entry without bitmap.
            YStyleImageEntry entry;
            YStyleCursors::Load(entry, {bytes, size_t(count)}, 0, 32, 32);
            if (entry.bitmap && entry.bitmap->GetWidth() != 32) std::abort();
            break;
        }
        default: {
            YXMLItem definition;
            ValidDefinition(definition);
            const int32_t kind = data[0] % 5;
            const char* name = kind == 2 ? "ccbon" : "knob";
            ReadEverything(Packed(definition, name, bytes, count, kind != 4));
            break;
        }
        }
    } catch (const YException&) {
    }
    return 0;
}
