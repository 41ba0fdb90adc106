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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "editor/YPluginEditorPanel.h"
#include "gui/controls/YValueControl.h"
#include "gui/core/YClipboard.h"
#include "gui/core/YWindows.h"
#include "hosts/vst3/YAudioPluginVST3Adapter.h"
#include "hosts/vst3/YProductDefinition.h"
#include "hosts/vst3/YVST3Interfaces.h"
#include "io/xml/YXMLItem.h"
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
