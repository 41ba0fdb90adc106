// Reads the tuner's settings ("TunerSettings" presets) from a settings tree
// loaded from hostile bytes, applies them to the tracker and the string
// analyser and runs a few frames. Whatever the tree says: reading may not
// throw, every value lies in the range the analysis works in, the frames
// finish, and the record that the read produced writes, reads and writes
// again to the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dsp/YPitchDetectionSettings.h"
#include "dsp/YTunerPitchAnalysis.h"
#include "fuzz/FuzzTree.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace TunerSettingsStoreFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

void Store(YPitchDetectionSettings& s, YXMLItem& item, bool writing) {
    YXMLStore store{writing ? YXMLStore::kWriting : uint8_t(0), &item};
    try {
        s.Store(store);
    } catch (...) {
        std::abort();
    }
}

} // namespace TunerSettingsStoreFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace TunerSettingsStoreFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);

    YPolyTunerAnalyzer analyzer;
    YTunerPitchTracker tracker;
    YPitchDetectionSettings& s = analyzer.OwnSettings;
    Store(s, tree, false);
    Check(s.BaseFrequency >= 400 && s.BaseFrequency <= 480);
    Check(s.MinFrequency >= 1 && s.MinFrequency < s.MaxFrequency && std::isfinite(s.MaxFrequency));
    Check(std::isfinite(s.Stabilization) && s.Stabilization >= 0);
    Check(s.PitchDetectionMode >= 0 && s.PitchDetectionMode <= 2);
    Check(s.HarmonicCount >= 2 && s.HarmonicCount <= 8);
    for (int32_t note : s.Note) Check(note >= -1 && note <= 127);
    Check(std::isfinite(s.LevelThreshold) && std::isfinite(s.MinAverageLevel) &&
          std::isfinite(s.MaxHarmonicDeviation));

    // A low rate keeps the frames small; a few hops of a tone from the bytes.
    analyzer.ApplySettings();
    analyzer.SetSampleRate(8000.0);
    tracker.Settings = &s;
    tracker.SetSampleRate(8000.0);
    tracker.ApplySettings();
    const double f = 55.0 + (size > 0 ? data[0] : 0) * 4.0;
    std::vector<float> block(size_t(analyzer.frameSize + analyzer.frameSize / 2));
    for (size_t i = 0; i < block.size(); i++)
        for (int32_t h = 1; h <= 6; h++)
            block[i] += float(0.2 / h * std::sin(6.283185307179586 * f * h * double(i) / 8000.0));
    analyzer.Process(block.data(), int32_t(block.size()));
    tracker.Process(block.data(), int32_t(block.size()));
    for (int32_t string = 0; string < YPolyTunerAnalyzer::kStringCount; string++)
        Check(std::isfinite(analyzer.GetShownDeviation(string)));

    YXMLItem written(YString("TunerSettings"));
    Store(s, written, true);
    YPitchDetectionSettings again;
    Store(again, written, false);
    YXMLItem rewritten(YString("TunerSettings"));
    Store(again, rewritten, true);
    Check(written.Compare(rewritten) == 0);
    return 0;
}
