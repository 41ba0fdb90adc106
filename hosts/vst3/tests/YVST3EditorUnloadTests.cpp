#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestPaths.h"
#include "testing/YX11TestHost.h"

// The bundle in a host of its own (tests/exit-host), with its editor drawn
// through OpenGL and embedded in this test's window: when the host lets the
// instance go and then unloads the library or quits, the GL contexts and
// the X connection are gone already, so the library's unload calls neither
// Xlib nor Mesa; a host that quits with the instance loaded releases it
// from its exit handlers.

namespace {

// The host's exit code: 0 when its ending came back, 128 + the signal when
// a crash ended it (the host's own alarm ends a hang).
int RunTheHost(const std::string& ending, int enable, unsigned long window) {
    YTemporaryFolder folder;
    folder.WriteFile("config/QuorvaneDigital/GPU.xml", "<GPU Enable=\"" + std::to_string(enable) + "\"/>");
    YScopedEnvironment home("HOME", folder.Path());
    YScopedEnvironment config("XDG_CONFIG_HOME", folder.PathOf("config"));
    const int host = StartProgram(YTestBuildPath("hosts/vst3/vst3-exit-host"),
                                  {YTestPluginBinaryPath(), ending, std::to_string(window)}, "");
    return host < 0 ? -1 : WaitForProgram(host);
}

} // namespace

TEST(YVST3EditorUnloadTests, AHostEndsCleanlyAfterTheInstanceWithAnOpenGLEditorWent) {
    YX11TestHost window(1000, 700);
    ASSERT_TRUE(window.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // 1 draws through a framebuffer object, 2 straight into the window.
    for (const int enable : {1, 2})
        for (const char* ending : {"unload", "quit", "quit-with-instance"})
            EXPECT_EQ(RunTheHost(ending, enable, window.Window()), 0) << ending << " with Enable " << enable;
}
