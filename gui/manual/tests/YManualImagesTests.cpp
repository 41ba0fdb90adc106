/*
 * Checks how the manual generator cuts control screenshots and item icons out of a window image,
 * names the PNG files and writes the image attributes, and how whole-window screenshots are
 * numbered. The first two tests put a synthetic image straight into the generator, so they need no
 * X server. The last two show real windows on an X11 test host and pump events before they
 * capture. Files go to temporary or fixture folders and are read back from disk, and files from
 * earlier steps are left in place because the numbering under test depends on them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YDrawer.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YControl.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YSwitchItem.h"
#include "gui/manual/YManualGenerator.h"
#include "platform/X11TestInput.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YTestPaths.h"
#include "testing/YX11TestHost.h"

namespace YManualImagesTestsDetail {

// A control at a place of its window with a size.
YControl* Placed(YControl* parent, const char* id, YPoint at, YPoint size) {
    // Sets totalPosition directly instead of going through a layout pass. The expected crops below
    // are worked out from these window coordinates.
    auto* control = new YControl(parent, YString::FromUtf8(id));
    control->totalPosition = at;
    control->size = size;
    return control;
}

// A window image whose pixel (x, y) holds x + 1000 y, opaque.
std::unique_ptr<YBitmap> NumberedImage(int32_t width, int32_t height) {
    // The colour of a cropped pixel tells where it came from. The largest number used, 1299 + 1000
    // * 499 = 500299, fits in the 24 colour bits, so the alpha byte stays 0xFF.
    auto image = std::make_unique<YBitmap>(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image->At(x, y) = 0xFF000000u | uint32_t(x + 1000 * y);
    return image;
}

// Cuts the file name out of the attribute text: 7 is the length of "images/", and the name ends at
// the next quote. The text must contain "images/", so use this only where a save is expected to
// succeed.
std::string Source(const YString& attributes) {
    const std::string text = attributes.ToUtf8();
    const size_t start = text.find("images/") + 7;
    return text.substr(start, text.find('"', start) - start);
}

// A control filled with one colour.
class Filled : public YControl {
public:
    Filled(YControl* parent, const char* id, uint32_t colour, YPoint at, YPoint extent)
        : YControl(parent, YString::Static(id)), colour(colour) {
        position = at;
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        // Tests poll this counter to learn that a frame has been painted.
        ++paints;
        // The right and bottom edges are inclusive, hence the - 1: a control 60 wide fills columns
        // 0 to 59.
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, colour, YMixingMode::Copy);
    }
    uint32_t colour;
    int32_t paints = 0;
};

// Keeps the messages of error boxes.
class RecordingErrors : public YDialogServices {
public:
    // Installs itself for the lifetime of the object and puts the earlier services back in the
    // destructor, so nested instances must end in reverse order.
    RecordingErrors() : previous(Install(this)) {}
    ~RecordingErrors() override { Install(previous); }
    void ShowErrorBox(YControl&, const YString& message) override { messages.push_back(message.ToUtf8()); }
    std::vector<std::string> messages;

private:
    YDialogServices* previous;
};

// Leaves a file of exactly one byte, so a later size check of 1 proves that a save did not
// overwrite it. The folder must exist already, because a file stream does not create one.
void Touch(const std::string& path) {
    std::ofstream(path).put('x');
}

} // namespace YManualImagesTestsDetail

using namespace YManualImagesTestsDetail;

TEST(YManualImagesTests, ControlScreenshotsAreCutNamedAndSized) {
    YTemporaryFolder folder;
    YManualGenerator generator(nullptr, folder.Text());
    YControl window(nullptr, YString::Static("Editor"));
    window.size = {1300, 500};
    YControl* main = Placed(&window, "Main", {0, 0}, {1300, 500});
    YControl* gain = Placed(main, "Gain", {10, 20}, {400, 30});
    // Without a window image nothing is saved.
    EXPECT_TRUE(generator.SaveControlScreenshot(*gain, YString()).IsEmpty());

    // Setting the image by hand takes the place of CaptureWindow.
    generator.windowImage = NumberedImage(1300, 500);
    const YString first = generator.SaveControlScreenshot(*gain, YString());
    // The name joins the ids from the window down to the control. The shown width is three
    // quarters of the real one, 400 * 3 / 4 = 300, while the file keeps all 400 pixels.
    EXPECT_EQ(first.ToUtf8(), " src=\"images/Editor_Main_Gain.png\" width=\"300\" ");
    YBitmap saved;
    LoadPNGFile(saved, folder.TextOf("Editor_Main_Gain.png"));
    ASSERT_EQ(saved.GetWidth(), 400);
    ASSERT_EQ(saved.GetHeight(), 30);
    EXPECT_EQ(saved.At(0, 0), 0xFF000000u | (10 + 1000 * 20));
    // The last pixel of the crop is column 10 + 399 = 409 and row 20 + 29 = 49 of the window.
    EXPECT_EQ(saved.At(399, 29), 0xFF000000u | (409 + 1000 * 49));
    // The same control again: numbered, never overwritten.
    EXPECT_EQ(Source(generator.SaveControlScreenshot(*gain, YString())), "Editor_Main_Gain0.png");
    // The prefix makes a new name, so this one gets no number although the control was saved twice
    // before.
    EXPECT_EQ(Source(generator.SaveControlScreenshot(*gain, YString::Static("CONTROLS_"))),
              "CONTROLS_Editor_Main_Gain.png");

    // Widths: three quarters, halves to even, at most 800.
    for (const auto& [width, shown] :
         {std::pair{1200, 800}, std::pair{2, 2}, std::pair{6, 4}, std::pair{10, 8}}) {
        // 1200 gives 900 and is limited to 800; 2 gives 1.5 and becomes 2; 6 gives 4.5 and becomes
        // 4; 10 gives 7.5 and becomes 8.
        YControl* c = Placed(main, ("W" + std::to_string(width)).c_str(), {0, 0}, {width, 5});
        const std::string attributes = generator.SaveControlScreenshot(*c, YString()).ToUtf8();
        EXPECT_NE(attributes.find("width=\"" + std::to_string(shown) + "\""), std::string::npos) << width;
    }

    // A linked label widens the crop; a control of no size is cut to its label.
    YControl* knob = Placed(main, "Knob", {100, 100}, {20, 20});
    YControl* label = Placed(main, "Label", {90, 125}, {50, 10});
    // The crop is the union of both rectangles: columns 90 to 140 and rows 100 to 135, so 50 by
    // 35.
    knob->linkedLabel = label;
    generator.SaveControlScreenshot(*knob, YString());
    LoadPNGFile(saved, folder.TextOf("Editor_Main_Knob.png"));
    EXPECT_EQ(saved.GetWidth(), 50);
    EXPECT_EQ(saved.GetHeight(), 35);
    // A union with the empty knob at (100, 100) would still be 35 high. The expected 10 shows that
    // only the label counts.
    knob->size = {0, 0};
    generator.SaveControlScreenshot(*knob, YString());
    LoadPNGFile(saved, folder.TextOf("Editor_Main_Knob0.png"));
    EXPECT_EQ(saved.GetWidth(), 50);
    EXPECT_EQ(saved.GetHeight(), 10);

    // An empty-type panel is cut to its children; beyond the window image white.
    YControl* panel = Placed(&window, "Panel", {1200, 400}, {200, 200});
    panel->controlType = 0;
    // The child reaches to (1350, 520) but the window image ends at (1300, 500), so only the first
    // 50 columns and 20 rows of the crop hold window pixels.
    Placed(panel, "Top", {1250, 480}, {100, 40});
    generator.SaveControlScreenshot(*panel, YString());
    LoadPNGFile(saved, folder.TextOf("Editor_Panel.png"));
    EXPECT_EQ(saved.GetWidth(), 100);
    EXPECT_EQ(saved.GetHeight(), 40);
    EXPECT_EQ(saved.At(0, 0), 0xFF000000u | (1250 + 1000 * 480));
    EXPECT_EQ(saved.At(49, 19), 0xFF000000u | (1299 + 1000 * 499));
    EXPECT_EQ(saved.At(50, 0), 0xFFFFFFFFu);
    EXPECT_EQ(saved.At(0, 20), 0xFFFFFFFFu);
}

TEST(YManualImagesTests, FileNamesStayInTheFolderAndNeverOverwrite) {
    YTemporaryFolder folder;
    YManualGenerator generator(nullptr, folder.Text());
    generator.windowImage = NumberedImage(50, 50);
    // The slashes are dropped from the id, which leaves "Editor" in the file name.
    YControl window(nullptr, YString::Static("Ed/it/or"));
    YControl* knob = Placed(&window, "Knob", {0, 0}, {4, 4});
    EXPECT_EQ(Source(generator.SaveControlScreenshot(*knob, YString())), "Editor_Knob.png");

    // Every number up to 999 taken: the next is 1000.
    Touch(folder.PathOf("Editor_Knob0.png"));
    // The save above took the name without a number, and the line before took 0, so 1 to 999 fill
    // the rest of the range.
    for (int32_t i = 1; i <= 999; ++i) Touch(folder.PathOf("Editor_Knob" + std::to_string(i) + ".png"));
    EXPECT_EQ(Source(generator.SaveControlScreenshot(*knob, YString())), "Editor_Knob1000.png");
    EXPECT_EQ(std::filesystem::file_size(folder.PathOf("Editor_Knob999.png")), 1u);

    // A long path is cut to the budget with the folder before ".png"; each
    // id is cut to 56 characters first.
    const std::string deepFolder = folder.PathOf(std::string(100, 'f') + "/" + std::string(100, 'g'));
    // Two folder names of 100 characters use up so much of the path budget that the file name has
    // to be shortened.
    std::filesystem::create_directories(deepFolder);
    generator.imageFolder = YString::FromUtf8(deepFolder);
    YControl* deep = Placed(knob, std::string(300, 'x').c_str(), {0, 0}, {4, 4});
    const std::string name = Source(generator.SaveControlScreenshot(*deep, YString()));
    EXPECT_EQ(int32_t(name.size()), YManualGenerator::kPathBudget - int32_t(deepFolder.size()) + 4);
    // The cut to 56 characters alone would give 12 + 56 + 4 = 72 characters. A shorter name proves
    // that the path budget took effect as well.
    EXPECT_LT(int32_t(name.size()), int32_t(std::string("Editor_Knob_").size() + 56 + 4));
    // Back to the short folder, so that the names below are not cut.
    generator.imageFolder = folder.Text();

    // An item's id is filtered as the path is: it never reaches another folder.
    YSwitchItem item(YString::Static("../By/pass"), YString::Static("Bypass"), nullptr, false);
    // Only the slashes go. The two dots stay, but without a separator they are just part of a
    // plain file name.
    EXPECT_EQ(Source(generator.SaveItemIcon(*knob, item, YString())), "Editor_Knob_..Bypass.png");
    EXPECT_TRUE(std::filesystem::exists(folder.PathOf("Editor_Knob_..Bypass.png")));
    EXPECT_EQ(generator.SaveItemIcon(*knob, item, YString()).ToUtf8(),
              " src=\"images/Editor_Knob_..Bypass0.png\" ");
}

TEST(YManualImagesTests, WindowScreenshotsAreNumberedWithoutOverwriting) {
    YX11TestHost host(200, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    // The expected paths below use only the last word, "Ostrel", for both the folder and the
    // files.
    gui.module.SetDataFolderName(YString::Static("QUORVANEDIGITAL Ostrel"));
    auto* window = new YControl(gui.module.GetContextControl(), YString::Static("Window"));
    window->size = {120, 80};
    window->Clear(YControlFlag::GrowToMinimal);
    window->CreateNativeWindow(YString::Static("shot"), false, {}, window->size, nullptr, true);
    ASSERT_TRUE(window->SetHostParent(host.Window()));
    window->ShowWindow();
    host.Pump(1000);

    const std::string folder = (GetScreenshotFolder().ToUtf8() + "/Ostrel");
    // Searching backwards from position 0 is a prefix test: the screenshots must land inside the
    // fixture's own folder.
    EXPECT_EQ(GetScreenshotFolder().ToUtf8().rfind(gui.folder.Path(), 0), 0u)
        << GetScreenshotFolder().ToUtf8();
    EXPECT_NE(GetScreenshotFolder().ToUtf8().find("/QuorvaneDigital/SCREENSHOTS"), std::string::npos);
    // This first save also creates the folder, which the Touch calls below rely on.
    EXPECT_EQ(SaveWindowScreenshot(*window).ToUtf8(), folder + "/Ostrel00.png");
    YBitmap saved;
    LoadPNGFile(saved, YString::FromUtf8(folder + "/Ostrel00.png"));
    EXPECT_EQ(saved.GetWidth(), 120);
    EXPECT_EQ(saved.GetHeight(), 80);
    for (int32_t i = 1; i <= 4; ++i) Touch(folder + "/Ostrel0" + std::to_string(i) + ".png");
    EXPECT_EQ(SaveWindowScreenshot(*window).ToUtf8(), folder + "/Ostrel05.png");
    // With 00 to 99 taken numbering goes on: 99 is never overwritten.
    for (int32_t i = 6; i <= 99; ++i)
        Touch(folder + "/Ostrel" + (i < 10 ? "0" : "") + std::to_string(i) + ".png");
    EXPECT_EQ(SaveWindowScreenshot(*window).ToUtf8(), folder + "/Ostrel100.png");
    EXPECT_EQ(std::filesystem::file_size(folder + "/Ostrel99.png"), 1u);
    // Ctrl and Shift on the caption's plain area save the next one, once
    // the developer tools are installed.
    X11TestInput::Key(host.Display(), 0xffe3, true);
    X11TestInput::Key(host.Display(), 0xffe1, true);
    // The caption handler is called directly below, so both modifier bits must have arrived at the
    // window first.
    host.Pump(300, [&] { return (window->GetModifierKeys() & 0x50) == 0x50; });
    // The same press is made twice. Before the tools are installed it must save nothing,
    // afterwards it must save number 101.
    window->OnCollapseButtonPress();
    EXPECT_FALSE(std::filesystem::exists(folder + "/Ostrel101.png"));
    InstallDeveloperCaptionTools();
    window->OnCollapseButtonPress();
    // Releases the keys so that no later step sees them held down.
    X11TestInput::Key(host.Display(), 0xffe1, false);
    X11TestInput::Key(host.Display(), 0xffe3, false);
    host.Pump(100);
    EXPECT_TRUE(std::filesystem::exists(folder + "/Ostrel101.png"));

    // A folder that cannot be made is reported in an error box; nothing is saved.
    RecordingErrors errors;
    gui.module.SetDataFolderName(YString::Static("Blocked"));
    // A plain file now occupies the path where the folder should go, so creating the folder fails.
    Touch(GetScreenshotFolder().ToUtf8() + "/Blocked");
    EXPECT_TRUE(SaveWindowScreenshot(*window).IsEmpty());
    // Stops the test here if there is no message, because the next line reads element 0.
    ASSERT_EQ(errors.messages.size(), 1u);
    EXPECT_NE(errors.messages[0].find("Could not create path"), std::string::npos) << errors.messages[0];
    window->DestroyNativeWindow();
    delete window;
}

// The window image comes from the software drawer's back buffer or from
// the OpenGL frame read before its swap; either way the cut-out shows
// exactly what the control painted.
TEST(YManualImagesTests, ControlScreenshotsAreCutFromBothDrawersImages) {
    YTemporaryFolder images;
    YX11TestHost host(300, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // Both passes write to the same images folder. The second one finds the names taken and gets
    // numbered files, which is why the names are read from the attributes instead of being fixed.
    for (const int32_t enable : {0, 1}) {
        YTestGUIFixture gui(enable);
        auto* root = new Filled(gui.module.GetContextControl(), "Root", 0xFF404040u, {}, {240, 120});
        auto* red = new Filled(root, "Red", 0xFFFF0000u, {20, 30}, {60, 40});
        auto* blue = new Filled(root, "Blue", 0xFF0000FFu, {120, 30}, {50, 50});
        root->CreateNativeWindow(YString::Static("cut"), false, {}, root->size, nullptr, true);
        ASSERT_TRUE(root->SetHostParent(host.Window()));
        root->ShowWindow();
        // There is nothing to capture before a frame is painted, so this waits up to the limit for
        // blue's first paint.
        host.Pump(2000, [&] { return blue->paints > 0; });
        YManualGenerator generator(nullptr, images.Text());
        ASSERT_TRUE(generator.CaptureWindow(*root)) << enable;
        ASSERT_EQ(generator.windowImage->GetWidth(), 240) << enable;
        const std::string redFile = Source(generator.SaveControlScreenshot(*red, YString()));
        const std::string blueFile = Source(generator.SaveControlScreenshot(*blue, YString()));
        YBitmap cut;
        LoadPNGFile(cut, images.TextOf(redFile));
        ASSERT_EQ(cut.GetWidth(), 60) << enable;
        ASSERT_EQ(cut.GetHeight(), 40) << enable;
        // Red is surrounded by the grey root, so two opposite red corners prove that the cut is
        // not shifted by a pixel.
        EXPECT_EQ(cut.At(0, 0), 0xFFFF0000u) << enable;
        EXPECT_EQ(cut.At(59, 39), 0xFFFF0000u) << enable;
        LoadPNGFile(cut, images.TextOf(blueFile));
        EXPECT_EQ(cut.At(25, 25), 0xFF0000FFu) << enable;
        SaveBitmapAsPNG(
            *generator.windowImage,
            YString::FromUtf8(YTestScreenshotPath("Manual/CaptureEnable") + std::to_string(enable) + ".png"));
        // The window and its controls go before the fixture, which is destroyed at the end of each
        // pass.
        root->DestroyNativeWindow();
        delete root;
    }
}
