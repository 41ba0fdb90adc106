// Reads hostile markup into a rich-text document, as labels, list items and
// help windows do with the texts they show, then measures, lays out and
// paints it in a small bitmap and a clone of it. Deep nesting, unclosed and
// unknown tags, tag sets that invoke themselves, huge sizes and counts may
// end the reading with a YException; nothing else may come out, and every
// input ends quickly.
#include <cstdint>
#include <memory>
#include <string>

#include "core/YException.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/richtext/YRichTextDocument.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLLoadBudget.h"

namespace RichTextMarkupFuzzDetail {

// Help texts hold a few hundred tags.
constexpr YXMLLoadLimits kLimits{16384, 262144};

// The software drawer with one real font for every index, light text and
// one icon for every icon number.
class FuzzDrawer final : public YDrawerToYBitmap {
public:
    explicit FuzzDrawer(YBitmap* target) : YDrawerToYBitmap(target) {
        YFileStream stream(YString::Static("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
                           YFileStream::kRead);
        font.LoadFromStream(stream, false, false, 12, 0);
        icon.Create(10, 10);
        icon.Fill(200);
    }
    YFont* GetFont(int32_t) override { return &font; }
    uint32_t GetColor(int32_t index) override { return 0xFFC0C0C0u ^ uint32_t(index) * 0x10203u; }
    YAlphaMask* GetIconMask(int32_t) override { return &icon; }
    int32_t GetMetric(int32_t index) override { return index * 3; }

    YFont font;
    YAlphaMask icon;
};

struct Shared {
    Shared() : bitmap(96, 64) { YFont::InitializeLibrary(); }
    YBitmap bitmap;
    std::unique_ptr<FuzzDrawer> drawer;
};

Shared& Get() {
    static Shared* shared = [] {
        auto* made = new Shared;
        made->drawer = std::make_unique<FuzzDrawer>(&made->bitmap);
        return made;
    }();
    return *shared;
}

void Use(YRichTextElement& element, YDrawer& drawer, int32_t width) {
    YRichTextContext context(nullptr, drawer, 0, 0);
    int32_t natural = 0;
    element.Measure(context, width, natural);
    element.GetMinimalWidth(context);
    element.GetHeight(context);
    element.Layout(context, width, 64);
    element.Paint(context, YRect{0, 0, width - 1, 63}, false);
}

} // namespace RichTextMarkupFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace RichTextMarkupFuzzDetail;
    Shared& shared = Get();
    const YString markup = YString::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    YRichTextDocument document(size > 0 && (data[0] & 1));
    {
        YXMLLoadLimitsScope limits(kLimits);
        try {
            document.SetText(markup);
        } catch (const YException&) {
        }
    }
    const int32_t width = size > 1 ? 8 + data[1] % 120 : 96;
    Use(document, *shared.drawer, width);
    document.Paint(*shared.drawer, YRect{0, 0, 95, 63}, -1, 0);
    std::unique_ptr<YRichTextElement> clone = document.Clone();
    Use(*clone, *shared.drawer, 96);
    return 0;
}
