#pragma once
#include <memory>
#include <string>

#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/xml/YXMLItem.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace YControlsTest {

// The background of the test windows and the text colour the style derives
// from it.
constexpr uint32_t kBackground = 0xFF283040;

inline void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

// A style definition with the fonts in an installed face, text colours from
// a dark main colour, a label space of 6 pixels and value bars at alpha 110.
inline std::shared_ptr<YResourceLibrary> StyleDefinition() {
    auto library = std::make_shared<YResourceLibrary>();
    YXMLItem& fonts = library->AddSubItem(YString("fonts"));
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        YVariant height;
        height.SetDouble(13);
        font.SetAttribute(YHashedString("height"), height);
        YXMLItem& face = font.AddSubItem(YString("face"));
        SetText(face, "name", "DejaVu Sans");
    }
    SetText(*library, "NoColor2ForTextAndShapes", "0");
    SetText(*library, "MainColor2", "283040");
    SetText(*library, "LabelSpace", "6");
    SetText(*library, "ValueButtonAlpha", "110");
    return library;
}

// The window's root: it fills itself with the background.
class YBackdrop : public YControl {
public:
    YBackdrop(YControl* parent, YPoint extent) : YControl(parent, YString::Static("window")) {
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        ++paints;
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, kBackground, YMixingMode::Copy);
    }
    int32_t paints = 0;
};

// A GUI module with the test style, in temporary user folders, drawing with
// the software drawer (exact pixels).
struct YStyledGUI {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    YStyle* style = nullptr;
    int32_t savedEnable = 0;
    YStyledGUI() {
        YFont::InitializeLibrary();
        style = new YStyle;
        style->SetResources(StyleDefinition());
        module.InitializeGUI(nullptr, style);
        style->LoadDefinition(&module);
        savedEnable = YWindows::GetGlobalSettings().enable;
        YWindows::GetGlobalSettings().enable = 0;
    }
    ~YStyledGUI() { YWindows::GetGlobalSettings().enable = savedEnable; }
};

// A window of the test style embedded in a host window of the same size,
// the controls placed by the caller.
struct YEmbeddedWindow {
    YEmbeddedWindow(YX11TestHost& host, YPoint extent) : host(host) {
        root = new YBackdrop(gui.module.GetContextControl(), extent);
    }
    ~YEmbeddedWindow() { delete root; }
    // Opens the window into the host and waits for its first paint.
    bool Show() {
        root->CreateNativeWindow(YString::Static("controls"), false, {}, root->size, nullptr, true);
        if (!root->SetHostParent(host.Window())) return false;
        root->ShowWindow();
        host.Pump(3000, [&] { return root->paints > 0; });
        host.Pump(100);
        return root->paints > 0;
    }
    // Places a control at a fixed rectangle.
    template <typename C> C* Place(C* control, YPoint at, YPoint extent) {
        control->position = at;
        control->size = extent;
        control->Clear(YControlFlag::GrowToMinimal);
        return control;
    }

    YX11TestHost& host;
    YStyledGUI gui;
    YBackdrop* root = nullptr;
};

// Whether some pixel of the rectangle differs from the colour.
inline bool Differs(const YBitmap& picture, const YRect& r, uint32_t colour) {
    for (int32_t y = r.y1; y <= r.y2; ++y)
        for (int32_t x = r.x1; x <= r.x2; ++x)
            if (picture.At(x, y) != colour) return true;
    return false;
}

} // namespace YControlsTest
