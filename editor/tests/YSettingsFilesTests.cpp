#include "editor/YSettingsFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/YException.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/core/YUndoHistory.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"

namespace YSettingsFilesTestsDetail {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

struct Plugin {
    Plugin() { EXPECT_TRUE(adapter.Start(plugin, 48000.0, 2, 2, 256)); }
    YTestHostAdapter adapter;
    YTestGainPlugin* plugin = new YTestGainPlugin(2);
};

} // namespace YSettingsFilesTestsDetail

using namespace YSettingsFilesTestsDetail;

// A saved file is one '$' line; loading it back restores the value, and so
// does a plain XML text of the same tree.
TEST(YSettingsFilesTests, SavedSettingsLoadBackInEveryForm) {
    YTemporaryFolder folder;
    Plugin p;
    p.plugin->gain.SetNormalizedChecked(0.75);
    const std::string path = folder.Path() + "/Loud.settings";
    YSettingsFiles::SaveSettingsFile(*p.plugin, YString::FromUtf8(path.c_str()));
    const std::string saved = ReadAll(path);
    ASSERT_GT(saved.size(), 3u);
    EXPECT_EQ(saved[0], '$');
    EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");
    EXPECT_EQ(saved.find('\n'), saved.size() - 1);

    p.plugin->gain.SetNormalizedChecked(0.1);
    YSettingsFiles::LoadSettingsFile(*p.plugin, YString::FromUtf8(path.c_str()));
    EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.75);

    // The same tree as XML text.
    YXMLItem settings;
    YSettingsFiles::StoreSettings(*p.plugin, settings);
    const std::string textPath = folder.Path() + "/Text.settings";
    YXMLDocument::SaveToTextFile(settings, YString::FromUtf8(textPath.c_str()), false);
    ASSERT_EQ(ReadAll(textPath).rfind("<", 0), 0u) << ReadAll(textPath).substr(0, 40);
    p.plugin->gain.SetNormalizedChecked(0.2);
    YSettingsFiles::LoadSettingsFile(*p.plugin, YString::FromUtf8(textPath.c_str()));
    EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.75);
}

// Pasted settings and a loaded settings file are one undo step each: Undo
// brings back the value from before them, the user's edit before that can
// still be undone, and Redo goes forward again to the applied settings.
TEST(YSettingsFilesTests, AppliedSettingsAreOneUndoStep) {
    YTemporaryFolder folder;
    Plugin p;
    YPluginUndo& undo = p.plugin->GetAutomation().GetUndo();
    // An edit as a knob makes it: value, report to the host, end of the gesture.
    const auto edit = [&](double value) {
        YHostParameterTable& table = p.plugin->GetHostTable();
        for (int32_t i = 0; i < table.GetParameterCount(); ++i)
            if (table.GetParameter(i) == &p.plugin->gain) {
                p.plugin->gain.SetNormalizedChecked(value);
                p.plugin->gain.SetNormalized(value);
                p.plugin->AutomateParameter(i, value);
            }
        undo.OnParameterReleased();
    };
    const std::string path = folder.Path() + "/Loud.settings";
    p.plugin->gain.SetNormalizedChecked(0.8);
    YSettingsFiles::SaveSettingsFile(*p.plugin, YString::FromUtf8(path.c_str()));
    YXMLItem loud;
    YSettingsFiles::StoreSettings(*p.plugin, loud);

    struct Case {
        const char* name;
        std::function<void()> apply;
    };
    const Case cases[] = {
        {"paste", [&] { YSettingsFiles::ApplySettings(*p.plugin, loud); }},
        {"file", [&] { YSettingsFiles::LoadSettingsFile(*p.plugin, YString::FromUtf8(path.c_str())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit(0.5);
        undo.ResetHistory();
        edit(0.3);
        c.apply();
        EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.8);
        undo.Undo();
        EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.3) << "Undo did not bring back the settings";
        undo.Undo();
        EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.5) << "the edit before was lost";
        undo.Redo();
        undo.Redo();
        EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.8);
    }
}

// Damaged, foreign, oversized or missing files are refused with a message;
// the plug-in keeps its value and the file stays as it was.
TEST(YSettingsFilesTests, HostileFilesAreRefusedAndChangeNothing) {
    YTemporaryFolder folder;
    Plugin p;
    p.plugin->gain.SetNormalizedChecked(0.75);
    YXMLItem settings;
    YSettingsFiles::StoreSettings(*p.plugin, settings);
    const std::string good = YXMLDocument::SaveToBase64Text(settings).ToUtf8();
    YXMLItem foreign(YString::Static("preset"));
    foreign.AddSubItem(YString::Static("values"));
    struct Case {
        const char* name;
        std::string content;
        bool write;
    };
    const Case cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"garbage", "\x01\x02 not a settings file \xff", true},
        {"cut base64", good.substr(0, good.size() / 2) + "\r\n", true},
        {"other tree", YXMLDocument::SaveToBase64Text(foreign).ToUtf8() + "\r\n", true},
        {"too large", "$" + std::string(size_t(YSettingsFiles::kMaxFileSize), 'A'), true},
    };
    p.plugin->gain.SetNormalizedChecked(0.3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path() + "/" + c.name + ".settings";
        if (c.write) WriteAll(path, c.content);
        std::string message;
        try {
            YSettingsFiles::LoadSettingsFile(*p.plugin, YString::FromUtf8(path.c_str()));
        } catch (const YException& e) {
            message = e.GetMessage().ToUtf8();
        }
        EXPECT_FALSE(message.empty());
        EXPECT_DOUBLE_EQ(p.plugin->gain.GetValueNormalized(), 0.3);
        if (c.write) {
            EXPECT_EQ(ReadAll(path), c.content);
        }
    }
}

// A save that cannot complete (here: the file size limit of the process,
// as a full disk would) leaves the file it would replace as it was.
TEST(YSettingsFilesTests, AFailedSaveKeepsTheOldFile) {
    YTemporaryFolder folder;
    Plugin p;
    const std::string path = folder.Path() + "/Kept.settings";
    WriteAll(path, "$old\r\n");
    std::string message;
    {
        struct Limit {
            rlimit saved{};
            void (*savedHandler)(int) = nullptr;
            Limit() {
                getrlimit(RLIMIT_FSIZE, &saved);
                savedHandler = std::signal(SIGXFSZ, SIG_IGN);
                rlimit small = saved;
                small.rlim_cur = 32;
                setrlimit(RLIMIT_FSIZE, &small);
            }
            ~Limit() {
                setrlimit(RLIMIT_FSIZE, &saved);
                std::signal(SIGXFSZ, savedHandler);
            }
        } limit;
        try {
            YSettingsFiles::SaveSettingsFile(*p.plugin, YString::FromUtf8(path.c_str()));
        } catch (const YException& e) {
            message = e.GetMessage().ToUtf8();
        }
    }
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(ReadAll(path), "$old\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    // A folder that does not exist is an error too.
    const std::string missingFolder = folder.Path() + "/gone/Loud.settings";
    EXPECT_THROW(YSettingsFiles::SaveSettingsFile(*p.plugin, YString::FromUtf8(missingFolder.c_str())),
                 YException);
}
