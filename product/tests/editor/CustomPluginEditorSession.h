#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "editor/YPluginEditorWindow.h"
#include "gui/core/YWindowsModule.h"
#include "product/CustomPlugin.h"
#include "product/tests/CustomPluginTestHost.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

// What the product's editor tests share: an X window of the test's, the
// product started in a test host in temporary user folders, and its editor
// opened in that window as a host opens it (the editor starts the GUI
// itself). Threads: the test's thread.
struct CustomPluginEditorSession {
    CustomPluginEditorSession(int32_t width, int32_t height) : host(width, height), user(folder) {}
    ~CustomPluginEditorSession() {
        if (window) window->Detach();
        window.reset();
    }
    CustomPluginEditorSession(const CustomPluginEditorSession&) = delete;
    CustomPluginEditorSession& operator=(const CustomPluginEditorSession&) = delete;

    // The product alone; false when there is no X server or the host
    // refuses the product.
    bool StartProduct(int32_t block = 512) {
        EXPECT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        if (host.IsReady()) plugin = StartProductInTestHost(adapter, block);
        return plugin != nullptr;
    }
    // The product and its editor, open in the window.
    bool Open(int32_t block = 512) {
        if (!StartProduct(block)) return false;
        window = std::make_unique<YPluginEditorWindow>(&module, plugin);
        return window->Create() && window->Attach(host.Window());
    }
    // The GUI as a host's run loop runs it, for about milliseconds.
    void Run(int32_t milliseconds) {
        host.Pump(milliseconds, [] {
            YPluginEditorWindow::RunGUI();
            return false;
        });
    }

    YX11TestHost host;
    YTemporaryFolder folder;
    YScopedUserFolders user;
    YTestHostAdapter adapter;
    CustomPlugin* plugin = nullptr;
    YWindowsModule module;
    std::unique_ptr<YPluginEditorWindow> window;
};
