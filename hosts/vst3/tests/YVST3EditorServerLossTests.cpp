// A host whose X server goes away while the plug-in's editor is open: the
// host must live on, process audio and release the plug-in.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <unistd.h>

#include "hosts/vst3/YVST3Interfaces.h"
#include "platform/X11Display.h"
#include "platform/X11Window.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestPaths.h"
#include "testing/YVST3TestFrame.h"
#include "testing/YVST3TestHost.h"
#include "testing/YXvfbServer.h"

namespace YVST3EditorServerLossTestsDetail {

constexpr int32_t kBlock = 256;

// The child's temporary folder, which its exits remove: they skip its
// destructor.
std::string childFolder;

void RemoveChildFolder() {
    std::error_code ignored;
    if (!childFolder.empty()) std::filesystem::remove_all(childFolder, ignored);
}

// In the child process: a failed step ends it with its own code and says
// which.
void Require(bool ok, int code, const char* step) {
    if (ok) return;
    std::fprintf(stderr, "step failed: %s\n", step);
    std::fflush(stderr);
    RemoveChildFolder();
    _exit(code);
}

template <typename Interface> Interface* Query(vst3::FUnknown* object, const vst3::TUID iid) {
    void* found = nullptr;
    if (object->queryInterface(iid, &found) != vst3::kResultOk) return nullptr;
    return static_cast<Interface*>(found);
}

// Whether every output sample of the block is finite and some are not zero.
bool Sounds(YVST3TestHost::Block& block) {
    bool heard = false;
    for (int32_t c = 0; c < 2; ++c)
        for (float v : block.Out(c)) {
            if (!std::isfinite(v)) return false;
            heard = heard || v != 0.0f;
        }
    return heard;
}

// Registered before the library is loaded, so that it runs after the
// library's static destructors: the exit ends there, before the leak
// checker's turn, since a lost connection is left open on purpose.
void EndAfterTheLibrarysStatics() {
    RemoveChildFolder();
    _exit(0);
}

// What the host does with the editor around the server's loss.
enum class Editor { Open, ClosedThenOpened, ClosedUntilTheEnd };

// The host of the bundle on an X server of its own: it embeds the editor in
// a window of its own connection, runs blocks, closes the editor or not,
// loses the server, goes on running its run loop and blocks, asks for a view
// again or not and releases everything. Exits 0 when the host lived through
// it all. A server without GLX has the editor draw in software.
void RunHostThroughTheServersLoss(Editor editor, bool withGLX) {
    std::atexit(&EndAfterTheLibrarysStatics);
    YTemporaryFolder folder;
    childFolder = folder.Path();
    YScopedUserFolders users(folder);
    YXvfbServer server;
    Require(server.Start(10.0, withGLX), 10, "Xvfb did not start");
    Require(::setenv("DISPLAY", server.Name().c_str(), 1) == 0, 11, "DISPLAY");
    // The host's own connection and window, which it leaves alone once the
    // server is gone.
    X11Display* hostDisplay = X11Display::Open();
    Require(hostDisplay != nullptr, 12, "host connection");
    const unsigned long hostWindow =
        X11Window::Create(*hostDisplay, 0, 0, 900, 700, X11Window::Type::Normal, 0, "host");
    X11Window::Map(*hostDisplay, hostWindow);
    hostDisplay->Sync();

    void* library = dlopen(YTestPluginBinaryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    Require(library != nullptr, 13, "dlopen");
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
    auto getFactory = reinterpret_cast<vst3::IPluginFactory* (*)()>(dlsym(library, "GetPluginFactory"));
    Require(entry && getFactory && entry(library), 14, "module entry");
    vst3::IPluginFactory* factory = getFactory();
    vst3::PClassInfo info{};
    Require(factory && factory->getClassInfo(0, &info) == vst3::kResultOk, 15, "class info");
    void* object = nullptr;
    Require(factory->createInstance(reinterpret_cast<const char*>(info.cid), vst3::IComponent::iid.data(),
                                    &object) == vst3::kResultOk &&
                object,
            16, "instance");
    auto* component = static_cast<vst3::IComponent*>(object);
    Require(component->initialize(nullptr) == vst3::kResultOk, 17, "initialize");
    auto* processor = Query<vst3::IAudioProcessor>(component, vst3::IAudioProcessor::iid.data());
    auto* controller = Query<vst3::IEditController>(component, vst3::IEditController::iid.data());
    Require(processor && controller, 18, "processor and controller");
    vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, kBlock, 48000.0};
    processor->setupProcessing(setup);
    component->setActive(1);
    processor->setProcessing(1);
    YVST3TestHost::Block block(1, 1, 2, kBlock);
    const auto run = [&] {
        for (int32_t i = 0; i < kBlock; ++i) {
            const float v = 0.5f * float(std::sin(0.03 * double(block.context.projectTimeSamples + i)));
            block.In(0)[size_t(i)] = v;
            block.In(1)[size_t(i)] = v;
        }
        return block.Run(*processor, kBlock) == vst3::kResultOk && Sounds(block);
    };

    YVST3TestFrame frame;
    vst3::IPlugView* view = controller->createView("editor");
    Require(view != nullptr, 19, "first view");
    view->setFrame(&frame);
    Require(view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID") ==
                vst3::kResultOk,
            20, "attach");
    Require(frame.fdHandlers.size() == 1, 21, "the connection on the run loop");
    for (int i = 0; i < 20; ++i) {
        frame.Pump();
        Require(run(), 22, "blocks with the editor open");
    }

    const auto close = [&] {
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    };
    if (editor != Editor::Open) close();

    server.Kill();
    // The run loop wakes for the connection and its timer: the plug-in
    // meets the broken connection here.
    for (int i = 0; i < 20; ++i) {
        frame.Pump();
        Require(run(), 23, "blocks after the server's loss");
    }
    if (editor == Editor::Open) {
        // The descriptor the run loop watches does not wake it for ever.
        Require(frame.fdHandlers.size() == 1, 24, "the connection still on the run loop");
        pollfd watched{frame.fdHandlers[0].fd, POLLIN, 0};
        Require(::poll(&watched, 1, 0) == 0, 24, "a quiet descriptor");
        Require(controller->createView("editor") == nullptr, 25, "no new view");
        Require(view->attached(reinterpret_cast<void*>(uintptr_t(hostWindow)), "X11EmbedWindowID") !=
                    vst3::kResultOk,
                26, "no attach");
        close();
    } else if (editor == Editor::ClosedThenOpened) {
        // The loss is found when the editor opens again: no view, and the
        // warning says that the display is gone, once.
        const std::string said = folder.PathOf("said");
        const int savedError = ::dup(2);
        FILE* sink = std::fopen(said.c_str(), "w");
        Require(sink && ::dup2(::fileno(sink), 2) == 2, 29, "standard error to a file");
        Require(controller->createView("editor") == nullptr, 25, "no view after the loss");
        Require(controller->createView("editor") == nullptr, 25, "no new view");
        std::fflush(stderr);
        ::dup2(savedError, 2);
        std::fclose(sink);
        const std::string text = folder.ReadFile("said");
        const size_t first = text.find("connection to the X server");
        Require(first != std::string::npos &&
                    text.find("connection to the X server", first + 1) == std::string::npos &&
                    text.find("GPU") == std::string::npos,
                29, "the warning names the lost display, once");
    }
    for (int i = 0; i < 5; ++i) {
        frame.Pump();
        Require(run(), 27, "blocks after the view went");
    }

    processor->setProcessing(0);
    component->setActive(0);
    controller->release();
    processor->release();
    component->terminate();
    component->release();
    factory->release();
    auto exit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
    Require(exit && exit(), 28, "module exit");
    // The library's statics go at exit, the GUI's among them.
    std::exit(0);
}

} // namespace YVST3EditorServerLossTestsDetail

TEST(YVST3EditorServerLossTests, AHostLivesOnWhenItsXServerGoesWithTheEditorOpenOrClosed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    using YVST3EditorServerLossTestsDetail::Editor;
    for (bool withGLX : {true, false})
        for (Editor editor : {Editor::Open, Editor::ClosedThenOpened, Editor::ClosedUntilTheEnd})
            EXPECT_EXIT(YVST3EditorServerLossTestsDetail::RunHostThroughTheServersLoss(editor, withGLX),
                        ::testing::ExitedWithCode(0), "")
                << "editor " << int(editor) << (withGLX ? ", OpenGL" : ", software");
}
