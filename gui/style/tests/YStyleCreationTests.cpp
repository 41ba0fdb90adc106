#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YFont.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YPackStyle.h"
#include "gui/style/YStylePackWriter.h"
#include "io/module/YGlobalRegistry.h"
#include "io/module/YModule.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YStyleCreationTestsDetail {

void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

void SetNumber(YXMLItem& item, const char* key, double number) {
    YVariant v;
    v.SetDouble(number);
    item.SetAttribute(YHashedString(key), v);
}

std::vector<uint8_t> BytesOf(const YStylePackWriter& writer) {
    YMemoryStream out;
    writer.Write(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

// The product's embedded library: a pack as its resource "ystyle" (bytes
// that are no library at all when damaged).
std::vector<uint8_t> EmbeddedLibrary(bool damaged) {
    YXMLItem pack;
    pack.SetName(YString("style"));
    SetText(pack, "marker", "built-in");
    YXMLItem& fonts = pack.AddSubItem(YString("fonts"));
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        SetNumber(font, "height", 10);
        SetText(font.AddSubItem(YString("face")), "name", "DejaVu Sans");
    }
    std::vector<uint8_t> packBytes = BytesOf(YStylePackWriter(pack));
    if (damaged) packBytes.assign(40, 0xEE);
    YXMLItem root;
    root.SetName(YString("library"));
    YStylePackWriter library(root);
    library.Add(YString("ystyle"), packBytes.data(), int64_t(packBytes.size()), true);
    return BytesOf(library);
}

// A process state with the embedded library and the pack style installed,
// and user folders of its own; everything is put back afterwards. The
// registry reads the embedded library in place and only lets it go when its
// last registered module goes, which the tests' own modules never are: it is
// emptied on both sides so that it reads this blob and keeps no view into it.
struct Embedded {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    std::vector<uint8_t> blob;
    YEmbeddedData saved = GetEmbeddedData();
    YWindows::StyleMaker savedMaker;

    explicit Embedded(bool damaged) : blob(EmbeddedLibrary(damaged)) {
        YFont::InitializeLibrary();
        YGlobalRegistry::Get().ReleaseAll();
        GetEmbeddedData().resourceLibrary = blob.data();
        GetEmbeddedData().resourceLibrarySize = int32_t(blob.size());
        savedMaker = YWindows::SetStyleMaker([] { return std::unique_ptr<YStyleBase>(new YPackStyle); });
    }
    ~Embedded() {
        YWindows::SetStyleMaker(savedMaker);
        GetEmbeddedData() = saved;
        YGlobalRegistry::Get().ReleaseAll();
    }
};

void WriteSettingsFile(const YString& path) {
    YFile::CreatePath(YFile::GetDirectory(path));
    std::ofstream(path.ToUtf8()) << "<StyleConfiguration Style=\"Dark\" Resize=\"2.0\" InvertColors=\"1\"/>";
}

TEST(YStyleCreationTests, ABuiltInPackIsTheModuleStyleAndNoSettingsFileIsRead) {
    ASSERT_EQ(YModuleRegistry::Count(), 0);
    Embedded embedded(false);
    YWindowsModule module;
    module.Initialize();
    const YString shared = YWindows::GetStyleSettingsPath(module, false);
    const YString own = YWindows::GetStyleSettingsPath(module, true);
    WriteSettingsFile(shared);
    WriteSettingsFile(own);

    YXMLItem product;
    SetNumber(product, "Resize", 1.3);
    SetText(product, "MainColor0", "336699");
    module.InitializeGUI(&product);
    auto* style = dynamic_cast<YPackStyle*>(module.GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->SharesResources());
    EXPECT_EQ(style->GetResourceLibrary().GetAttributeText(YHashedString("marker"), {}).ToUtf8(), "built-in");
    // The product's settings, none of the files'.
    EXPECT_DOUBLE_EQ(style->GetResize(), 1.3);
    EXPECT_FALSE(style->InvertsColors());
    EXPECT_EQ(style->GetMainColorAsSet(0).GetValue(), 0xFF336699u);
    module.CloseYWindows();
}

TEST(YStyleCreationTests, TheSettingsFileIsWrittenWholeWithThePackInUse) {
    ASSERT_EQ(YModuleRegistry::Count(), 0);
    Embedded embedded(false);
    YWindowsModule module;
    module.Initialize();
    YXMLItem product;
    SetNumber(product, "Resize", 1.3);
    module.InitializeGUI(&product);
    const YString own = YWindows::GetStyleSettingsPath(module, true);
    const YString shared = YWindows::GetStyleSettingsPath(module, false);
    ASSERT_FALSE(YFile::Exists(own));
    YWindows::SaveStyleSettings(module, -1);
    YXMLItem written;
    {
        YFileStream file(own, YFileStream::kRead);
        YXMLDocument::Load(written, file);
    }
    EXPECT_EQ(written.GetName().ToUtf8(), "StyleConfiguration");
    // The built-in pack is no file of the style folder: it names none.
    ASSERT_NE(written.FindAttribute(YHashedString("Style")), nullptr);
    EXPECT_EQ(written.GetAttributeText(YHashedString("Style"), {}).ToUtf8(), "");
    EXPECT_DOUBLE_EQ(written.FindAttribute(YHashedString("Resize"))->GetValue().GetDouble(), 1.3);
    // The module's own file only, and nothing half-written beside it.
    EXPECT_FALSE(YFile::Exists(shared));
    YStringArray beside;
    YFile::GetFileList(false, true, YFile::GetDirectory(own), YFile::GetDirectory(own), false, beside,
                       nullptr, nullptr);
    ASSERT_EQ(beside.Count(), 1);
    EXPECT_EQ(beside[0].ToUtf8(), "StyleSettingsV13.cfg");
    module.CloseYWindows();
}

TEST(YStyleCreationTests, ADamagedBuiltInPackGoesOnToTheSettingsFileAndItsPack) {
    ASSERT_EQ(YModuleRegistry::Count(), 0);
    Embedded embedded(true);
    YWindowsModule module;
    module.Initialize();
    // The settings road looks for packs beside the plug-in file, and the
    // test binary's folder holds none.
    ExpectThrows([&] { module.InitializeGUI(); }, "No styles are available. Please reinstall the software.");
    EXPECT_EQ(module.GetStyle(), nullptr);
}

} // namespace YStyleCreationTestsDetail
