/*
 * Loads settings chunks that are far too large once expanded, or too large as they are, into a
 * gain plug-in behind a test host. Each has to be refused with a warning, within a limit on peak
 * memory, and with the parameter left as it was. The chunks are deflated while they are being
 * produced, so building them does not itself need the expanded size. One host takes all cases in
 * turn, each twice, so what one load leaves behind counts against the next.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "io/module/YWarningBox.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "testing/YHostileDocuments.h"
#include "testing/YTestHostAdapter.h"

namespace YAudioPluginInterfaceChunkTestsDetail {

using YHostileDocuments::KeptKB;

// At namespace scope because the warning hook is a plain function and can carry no state of its
// own.
std::vector<std::string> warnings;
void CaptureWarning(const YString& text) {
    warnings.push_back(text.ToUtf8());
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapGivesMemoryBack = false;
#else
constexpr bool kHeapGivesMemoryBack = true;
#endif

// A zlib stream of what write produces bit by bit, without the whole
// uncompressed document ever in memory.
std::vector<uint8_t> Deflated(const std::function<void(YStream&)>& write) {
    // Declared outside the inner block, since the zlib stream writes into it and has to be
    // finished and gone before the bytes are copied.
    YMemoryStream deflated;
    {
        YZlibStream zlib;
        zlib.Init(&deflated, true, 20);
        write(zlib);
        zlib.Finish();
    }
    return std::vector<uint8_t>(deflated.GetData(), deflated.GetData() + deflated.GetSize());
}

// Writes runs of 4096 units to avoid a call per unit; the last run is cut to what remains. 5000
// units go out as 4096 and 904, and 0 writes nothing.
void Repeat(YStream& out, const std::string& unit, int64_t times) {
    std::string run;
    for (int i = 0; i < 4096; ++i) run += unit;
    for (int64_t done = 0; done < times; done += 4096)
        out.Write(run.data(), int64_t(unit.size()) * std::min<int64_t>(4096, times - done));
}

void WriteText(YStream& out, const char* text) {
    out.Write(text, int64_t(std::strlen(text)));
}

// 96 MiB, or 100663296 bytes, which is more than the 64 MiB a load may add at its peak.
constexpr int64_t kBombBytes = int64_t(96) << 20;

} // namespace YAudioPluginInterfaceChunkTestsDetail

using namespace YAudioPluginInterfaceChunkTestsDetail;

TEST(YAudioPluginInterfaceChunkTests, HostileChunksAreRefusedWithinTheirBudgetAndKeepTheState) {
    // Each would make hundreds of megabytes of text or nodes without the budget.
    struct Case {
        const char* name;
        std::vector<uint8_t> chunk;
    };
    std::vector<Case> cases;
    cases.push_back({"text bomb", Deflated([](YStream& out) {
                         WriteText(out, "<Gainsettings a=\"");
                         Repeat(out, "x", kBombBytes);
                         WriteText(out, "\"/>");
                     })});
    cases.push_back(
        {"zeros bomb", Deflated([](YStream& out) { Repeat(out, std::string(1, '\0'), kBombBytes); })});
    cases.push_back({"element bomb", Deflated([](YStream& out) {
                         WriteText(out, "<Gainsettings>");
                         // The element is ten characters long, so dividing by 10 gives about ten
                         // million nodes in the same amount of text.
                         Repeat(out, "<a b=\"1\"/>", kBombBytes / 10);
                         WriteText(out, "</Gainsettings>");
                     })});
    {
        // Elements as YBX, as a saved tree holds them.
        YXMLItem many(YString::ConstructAnsi("Gainsettings"));
        for (int i = 0; i < 200000; ++i) many.AddSubItem(YString::ConstructAnsi("a"));
        YMemoryStream bytes;
        YXMLDocument::Save(many, bytes, true);
        cases.push_back(
            {"YBX element bomb", std::vector<uint8_t>(bytes.GetData(), bytes.GetData() + bytes.GetSize())});
    }
    {
        // The text bomb again as a '$' line of base64.
        YMemoryStream source(cases[0].chunk.data(), int64_t(cases[0].chunk.size()));
        const std::string line = Base64EncodeStream(source, true, true).ToUtf8();
        cases.push_back({"base64 line", std::vector<uint8_t>(line.begin(), line.end())});
    }
    // One byte over the limit, so the size alone is enough for a refusal.
    cases.push_back(
        {"huge chunk", std::vector<uint8_t>(size_t(YAudioPluginInterface::kMaximumChunkBytes + 1), ' ')});

    const YWarningBoxHook previous = SetWarningBoxHook(&CaptureWarning);
    YTestHostAdapter host;
    auto* plugin = new YTestGainPlugin(2);
    ASSERT_TRUE(host.Start(plugin, 48000, 2, 2, 512));
    plugin->gain.SetNormalizedChecked(0.3);
    for (const Case& c : cases) {
        warnings.clear();
        const int64_t kept = KeptKB();
        // The result is in kB, so the bound of 64 * 1024 is 64 MiB.
        const int64_t rise = YHostileDocuments::PeakRiseKB(
            [&] { EXPECT_FALSE(host.LoadSettingsChunk(c.chunk.data(), int64_t(c.chunk.size()))) << c.name; });
        EXPECT_LT(rise, 64 * 1024) << c.name << ": peak kB above the resident size before";
        // The pools keep a few empty blocks for the next tree (some megabytes
        // at most); a second refusal keeps nothing more. AddressSanitizer's
        // allocator holds freed memory in its quarantine, so it is not measured there.
        const int64_t keptAfter = KeptKB();
        if (kHeapGivesMemoryBack) {
            EXPECT_LT(keptAfter - kept, 16 * 1024) << c.name;
        }
        // The first refusal has already filled the pools, so this one may add less than 1 MiB.
        EXPECT_FALSE(host.LoadSettingsChunk(c.chunk.data(), int64_t(c.chunk.size()))) << c.name;
        if (kHeapGivesMemoryBack) {
            EXPECT_LT(KeptKB() - keptAfter, 1024) << c.name;
        }
        // Two loads, one warning each. It is an ASSERT because the next line reads the first
        // entry.
        ASSERT_EQ(warnings.size(), 2u) << c.name;
        EXPECT_NE(warnings[0].find("Error loading plugin settings for"), std::string::npos) << warnings[0];
        // The value is set once, before the loop, so it has to outlast the earlier cases as well.
        EXPECT_NEAR(plugin->gain.GetValueNormalized(), 0.3, 1e-12) << c.name;
    }
    SetWarningBoxHook(previous);
}
