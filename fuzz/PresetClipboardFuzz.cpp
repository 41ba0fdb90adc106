// Feeds hostile text as the clipboard's settings. Paste must answer true or
// false and hand the client only a tree of its own type; the current preset
// never changes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/YTextCompare.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLLoadBudget.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetClipboard.h"
#include "presets/YPresetManager.h"

namespace PresetClipboardFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

class CheckingClient : public YPresetClient {
public:
    bool LoadPreset(YXMLItem& preset) override {
        // Element names compare without regard to case.
        Check(CompareTextNoCase(preset.GetName(), YString("ycolor")) == 0);
        return preset.GetSubItemCount() % 2 == 0;
    }
};

} // namespace PresetClipboardFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace PresetClipboardFuzzDetail;
    SetInflateLimit(1 << 20);
    YXMLLoadLimitsScope limits({4096, 65536});
    static CheckingClient client;
    static YPresetManager manager;
    manager.SetPresetType(&client, YString("ycolor"), YString("/nonexistent/ycolor.presets"));
    YInProcessClipboard clipboard;
    clipboard.SetText(YString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
    manager.ClipboardPaste(clipboard);
    Check(manager.GetCurrentPreset().presetID.IsEmpty());
    return 0;
}
