// The product's settings menu commands as a user reaches them in a host's
// editor: copy and paste of the settings through the system clipboard, and
// the presets folder handed to the desktop's opener.
#include "hosts/vst3/YVST3Editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "editor/YPluginEditorPanel.h"
#include "editor/YPluginEditorWindow.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/YClipboard.h"
#include "gui/core/YInputEvent.h"
#include "gui/core/YWindows.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Interfaces.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11Clipboard.h"
#include "platform/X11Display.h"
#include "product/YProductIdentity.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YX11TestHost.h"

namespace {

// The product's controller and its editor view, open in an X window.
struct OpenEditor {
    OpenEditor() {
        YWindows::GetGlobalSettings().enable = 0;
        vst3::FUnknown* made =
            YVST3DispatchCreateInstance(nullptr, YProductIdentity::kProductName, YProductIdentity::kCategory);
        void* found = nullptr;
        made->queryInterface(vst3::IEditController::iid.data(), &found);
        made->release();
        controller = static_cast<vst3::IEditController*>(found);
        controller->initialize(nullptr);
        view = controller->createView("editor");
        if (!view) return;
        view->setFrame(&frame);
        attached = view->attached(reinterpret_cast<void*>(uintptr_t(host.Window())), "X11EmbedWindowID") ==
                   vst3::kResultOk;
        panel =
            dynamic_cast<YPluginEditorPanel*>(static_cast<YVST3EditorView*>(view)->GetWindow()->GetRoot());
    }
    ~OpenEditor() {
        if (view) {
            view->removed();
            view->release();
        }
        controller->terminate();
        controller->release();
    }
    // The knobs and switches a user turns: the panel's value controls of
    // multiparameters (numeric ids) that take mouse input.
    std::vector<YValueControl*> Knobs() const {
        std::vector<YValueControl*> knobs;
        for (int32_t i = 0; i < panel->GetChildCount(); ++i) {
            auto* knob = dynamic_cast<YValueControl*>(panel->GetChild(i));
            const std::string id = panel->GetChild(i)->GetId().ToUtf8();
            if (!knob || id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
            if (knob->Has(YControlFlag::MouseTransparent)) continue;
            knobs.push_back(knob);
        }
        return knobs;
    }
    // The plug-in's values behind them.
    static std::vector<double> Values(const std::vector<YValueControl*>& knobs) {
        std::vector<double> values;
        for (YValueControl* knob : knobs) values.push_back(knob->GetValue()->GetNormalized());
        return values;
    }
    // Turns every knob as a user would, each to its own position.
    static void TurnAll(const std::vector<YValueControl*>& knobs, double base) {
        for (size_t i = 0; i < knobs.size(); ++i)
            knobs[i]->SetNormalized(std::fmod(base + 0.13 * double(i), 1.0));
    }

    YX11TestHost host{1900, 500};
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YVST3TestFrame frame;
    vst3::IEditController* controller = nullptr;
    vst3::IPlugView* view = nullptr;
    bool attached = false;
    YPluginEditorPanel* panel = nullptr;
};

} // namespace

// Copy then paste restores every knob and switch; a paste of text that is not
// this plug-in's settings is refused with a message and changes nothing.
TEST(YVST3EditorSettingsTests, CopyAndPasteOfTheSettingsRestoreEveryParameter) {
    OpenEditor e;
    ASSERT_TRUE(e.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_TRUE(e.attached);
    ASSERT_NE(e.panel, nullptr);
    const std::vector<YValueControl*> knobs = e.Knobs();
    ASSERT_GT(knobs.size(), 5u);
    e.TurnAll(knobs, 0.21);
    const std::vector<double> copied = e.Values(knobs);
    e.panel->RunSettingsCommand(220, {});
    e.TurnAll(knobs, 0.67);
    ASSERT_NE(e.Values(knobs), copied);
    e.panel->RunSettingsCommand(221, {});
    const std::vector<double> pasted = e.Values(knobs);
    for (size_t i = 0; i < knobs.size(); ++i)
        EXPECT_NEAR(pasted[i], copied[i], 1e-6) << "control " << knobs[i]->GetId().ToUtf8();

    struct Hostile {
        const char* what;
        std::string text;
    };
    YXMLItem foreign(YString::Static("preset"));
    foreign.AddSubItem(YString::Static("values"));
    CopyTextToClipboard(foreign, true);
    const std::string foreignLine = GetClipboardText().ToUtf8();
    for (const Hostile& k : {Hostile{"plain words", "turn it up"}, Hostile{"cut base64", "$eNrjYmBgYGQ"},
                             Hostile{"another tree", foreignLine}, Hostile{"a bare tag", "<settings"}}) {
        CopyStringToClipboard(YString::FromUtf8(k.text.c_str()));
        EXPECT_THROW(e.panel->RunSettingsCommand(221, {}), YException) << k.what;
        EXPECT_EQ(e.Values(knobs), copied) << k.what;
    }
}

// "Copy settings" reaches another program while the host's GUI thread (this
// test's) handles no event; once the editor has closed the clipboard is
// nobody's (no clipboard manager runs here), so no program waits on it.
TEST(YVST3EditorSettingsTests, CopiedSettingsReachOtherProgramsWithoutTheHostsEventsUntilTheEditorCloses) {
    std::unique_ptr<X11Clipboard> other;
    std::string read;
    {
        OpenEditor e;
        ASSERT_TRUE(e.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        ASSERT_NE(e.panel, nullptr);
        e.panel->RunSettingsCommand(YSettingsCommand::kCopySettings, {});
        other = std::make_unique<X11Clipboard>(*X11Display::Current());
        ASSERT_TRUE(other->IsReady());
        EXPECT_EQ(other->GetText(read, 100), X11Clipboard::Result::Text);
        EXPECT_EQ(read.substr(0, 1), "$");
    }
    EXPECT_EQ(other->GetText(read, 1000), X11Clipboard::Result::NoOwner);
}

// Each zoom entry of the settings menu sizes the editor and asks the host to
// fit its view to the new size (the editor host's window kept its size and
// showed the zoomed editor in a corner of black).
TEST(YVST3EditorSettingsTests, EachZoomEntryAsksTheHostForTheNewSize) {
    OpenEditor e;
    ASSERT_TRUE(e.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_TRUE(e.attached);
    ASSERT_NE(e.panel, nullptr);
    const YPoint image = e.panel->GetImageSize();
    ASSERT_GT(image.x, 0);
    struct Case {
        int32_t entry, percent;
    };
    for (const Case& c : {Case{0, 50}, Case{1, 75}, Case{3, 150}, Case{4, 200}, Case{2, 100}}) {
        e.frame.resizes.clear();
        e.panel->RunSettingsCommand(c.entry, {});
        YPluginEditorWindow::RunGUI();
        const YPoint expected{int32_t(std::rint(image.x * c.percent * 0.005)),
                              int32_t(std::rint(image.y * c.percent * 0.005))};
        EXPECT_EQ(e.panel->GetEffectiveSize(), expected) << c.percent;
        ASSERT_FALSE(e.frame.resizes.empty()) << c.percent << "%: the host was not asked";
        const vst3::ViewRect& asked = e.frame.resizes.back();
        EXPECT_EQ(asked.right - asked.left, expected.x) << c.percent;
        EXPECT_EQ(asked.bottom - asked.top, expected.y) << c.percent;
        vst3::ViewRect offered{};
        ASSERT_EQ(e.view->getSize(&offered), vst3::kResultOk);
        EXPECT_EQ(offered.right - offered.left, expected.x) << c.percent;
    }
}

// "Open presets folder" hands the desktop's opener (a recording stand-in
// first in PATH) the product's presets folder as one argument.
TEST(YVST3EditorSettingsTests, OpenPresetsFolderGivesTheOpenerTheFolder) {
    YTemporaryFolder bin;
    const std::string log = bin.Path() + "/opened.log";
    {
        std::ofstream script(bin.Path() + "/xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"" << log << "\"\n";
    }
    std::filesystem::permissions(bin.Path() + "/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    YScopedEnvironment environment("PATH", bin.Path() + ":" + (path ? path : "/usr/bin:/bin"));
    OpenEditor e;
    ASSERT_TRUE(e.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_NE(e.panel, nullptr);
    e.panel->RunSettingsCommand(203, {});
    std::vector<std::string> lines;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (lines.empty() && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(e.folder.Path(), 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(YProductIdentity::kProductName), std::string::npos) << lines[0];
    EXPECT_TRUE(std::filesystem::is_directory(lines[0])) << lines[0];
}

// Without a desktop opener the menu's links and "Open presets folder" throw
// (the menu shows the message), naming what they would open.
TEST(YVST3EditorSettingsTests, WithoutADesktopOpenerTheMenusLinksNameWhatTheyWouldOpen) {
    YTemporaryFolder emptyBin;
    YScopedEnvironment environment("PATH", emptyBin.Path());
    OpenEditor e;
    ASSERT_TRUE(e.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_NE(e.panel, nullptr);
    struct Case {
        int32_t id;
        std::string named;
    };
    for (const Case& c :
         {Case{YSettingsCommand::kWebsite, "\"https://"}, Case{YSettingsCommand::kDocumentation, "/manual\""},
          Case{YSettingsCommand::kPresetsFolder, "\"" + e.folder.Path()}}) {
        std::string message;
        try {
            e.panel->RunSettingsCommand(c.id, {});
        } catch (const YException& failure) {
            message = failure.GetMessage().ToUtf8();
        }
        EXPECT_NE(message.find(c.named), std::string::npos) << c.id << ": " << message;
        EXPECT_NE(message.find("xdg-open, is not installed"), std::string::npos) << c.id << ": " << message;
    }
}

namespace {

// A host's context menu: records the items and where it popped up, and
// keeps the targets' references as a host's menu does.
class RecordingMenu : public vst3::IContextMenu {
public:
    vst3::tresult queryInterface(const vst3::TUID, void** object) override {
        if (object) *object = nullptr;
        return vst3::kNoInterface;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override { return --references; }
    int32_t getItemCount() override { return int32_t(items.size()); }
    vst3::tresult getItem(int32_t, vst3::IContextMenuItem&, vst3::IContextMenuTarget**) override {
        return vst3::kResultFalse;
    }
    vst3::tresult addItem(const vst3::IContextMenuItem& item, vst3::IContextMenuTarget* target) override {
        target->addRef();
        items.push_back({item, target});
        return vst3::kResultOk;
    }
    vst3::tresult removeItem(const vst3::IContextMenuItem&, vst3::IContextMenuTarget*) override {
        return vst3::kResultFalse;
    }
    vst3::tresult popup(int32_t x, int32_t y) override {
        popups.push_back({x, y});
        return vst3::kResultOk;
    }
    ~RecordingMenu() {
        for (auto& [item, target] : items) target->release();
    }
    std::vector<std::pair<vst3::IContextMenuItem, vst3::IContextMenuTarget*>> items;
    std::vector<std::pair<int32_t, int32_t>> popups;
    uint32_t references = 1;
};

// A component handler with IComponentHandler3: hands out its one menu.
class MenuHost : public vst3::IComponentHandler, public vst3::IComponentHandler3 {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override {
        *object = nullptr;
        if (vst3::SameUid(iid, vst3::IComponentHandler3::iid))
            *object = static_cast<vst3::IComponentHandler3*>(this);
        else if (vst3::SameUid(iid, vst3::IComponentHandler::iid) || vst3::SameUid(iid, vst3::FUnknown::iid))
            *object = static_cast<vst3::IComponentHandler*>(this);
        return *object ? vst3::kResultOk : vst3::kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    vst3::tresult beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult performEdit(vst3::ParamID, vst3::ParamValue) override { return vst3::kResultOk; }
    vst3::tresult endEdit(vst3::ParamID) override { return vst3::kResultOk; }
    vst3::tresult restartComponent(int32_t) override { return vst3::kResultOk; }
    vst3::IContextMenu* createContextMenu(vst3::IPlugView* view, const vst3::ParamID* id) override {
        asked.push_back(id ? int64_t(*id) : -1);
        askedView = view;
        menu.addRef();
        return &menu;
    }
    RecordingMenu menu;
    std::vector<int64_t> asked;
    vst3::IPlugView* askedView = nullptr;
};

} // namespace

// A right and a middle press on a knob open the host's menu for its
// parameter with the plug-in's items; choosing "Default value" resets the
// knob. A left press opens nothing.
TEST(YVST3EditorSettingsTests, ARightOrMiddlePressOnAKnobOpensTheHostsMenu) {
    OpenEditor e;
    ASSERT_TRUE(e.host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    ASSERT_NE(e.panel, nullptr);
    MenuHost handler;
    ASSERT_EQ(e.controller->setComponentHandler(&handler), vst3::kResultOk);
    auto* gainIn = dynamic_cast<YValueControl*>(e.panel->GetChild(0));
    for (int32_t i = 0; i < e.panel->GetChildCount() && !(gainIn && gainIn->GetId() == YString::Static("1"));
         ++i)
        gainIn = dynamic_cast<YValueControl*>(e.panel->GetChild(i));
    ASSERT_NE(gainIn, nullptr);
    ASSERT_EQ(gainIn->GetId(), YString::Static("1"));
    gainIn->SetNormalized(0.9);
    const double moved = gainIn->GetValue()->GetNormalized();
    vst3::ParamID found = 0;
    const YPoint centre{gainIn->totalPosition.x + gainIn->size.x / 2,
                        gainIn->totalPosition.y + gainIn->size.y / 2};
    ASSERT_EQ(static_cast<vst3::IParameterFinder*>(static_cast<YVST3EditorView*>(e.view))
                  ->findParameter(centre.x, centre.y, found),
              vst3::kResultOk);
    const auto press = [&](int32_t type) {
        YInputEvent event;
        event.Type = type;
        event.X = centre.x;
        event.Y = centre.y;
        e.panel->DispatchEvent(event);
    };
    press(kLeftDown);
    press(kLeftUp);
    EXPECT_TRUE(handler.asked.empty());
    press(kRightDown);
    press(kRightUp);
    press(kMiddleDown);
    press(kMiddleUp);
    ASSERT_EQ(handler.asked, (std::vector<int64_t>{int64_t(found), int64_t(found)}));
    EXPECT_EQ(handler.askedView, e.view);
    ASSERT_EQ(handler.menu.popups.size(), 2u);
    EXPECT_EQ(handler.menu.popups[0], std::make_pair(centre.x, centre.y));
    std::vector<std::string> texts;
    for (auto& [item, target] : handler.menu.items)
        texts.push_back(std::string(YString(std::u16string_view(item.name)).ToUtf8()));
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0], "Default value");
    EXPECT_EQ(gainIn->GetValue()->GetNormalized(), moved);
    handler.menu.items[0].second->executeMenuItem(handler.menu.items[0].first.tag);
    EXPECT_NE(gainIn->GetValue()->GetNormalized(), moved);
    e.controller->setComponentHandler(nullptr);
}
