// Loads a signal generator (its FLAC custom sample through libFLAC) and an
// ADSR envelope from a settings tree made of hostile bytes, then renders the table and plays a note; a
// "Harmonics" sub-item is also loaded alone, as a harmonics panel preset, and its spectrum regenerated and
// previewed. Whatever the tree says, a read that fails must fail with a YException, and afterwards the table
// must be finite and the envelope's level within 0..1.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "fuzz/FuzzTree.h"
#include "io/xml/YXMLItem.h"
#include "media/YCustomSampleFLAC.h"
#include "parameters/YValue.h"
#include "plugin/generator/YADSR.h"
#include "plugin/generator/YSignalGenerator.h"

namespace GeneratorStoreFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckTable(const YSignalGenerator& generator) {
    const float* t = generator.GetTable();
    for (int32_t i = -1; i < YSignalGenerator::kTableSize + 2; ++i) Check(std::isfinite(t[i]));
}

} // namespace GeneratorStoreFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace GeneratorStoreFuzzDetail;
    YXMLItem tree;
    static const bool installed = (InstallCustomSampleFLAC(), true);
    (void)installed;
    LoadFuzzTree(data, size, tree);
    YXMLStore store;
    store.item = &tree;

    static YSignalGenerator generator;
    try {
        // A read that ends renders the table itself.
        generator.Store(store);
    } catch (const YException&) {
        generator.UpdateTable();
    }
    CheckTable(generator);
    Check(generator.harmonicCount >= 0 && generator.harmonicCount <= YHarmonicSpectrum::kCount);
    for (float m : generator.editedSpectrum.magnitudes) Check(m >= 0 && m <= 1);

    if (YXMLItem* harmonics = tree.FindSubItem(YString::Static("Harmonics"))) {
        YXMLStore panel{0, harmonics};
        try {
            generator.StoreSpectrum(panel);
            generator.StoreHarmonicsGenerator(panel);
        } catch (const YException&) {
        }
        const int32_t mode = generator.mode;
        generator.mode = YSignalGenerator::kHarmonicsMode;
        generator.spectrumDirty = true;
        static float preview[YSignalGenerator::kTableSize];
        generator.RenderPreview(preview);
        for (float v : preview) Check(std::isfinite(v) && std::fabs(v) <= 1);
        generator.UpdateTable();
        CheckTable(generator);
        generator.mode = mode;
    }

    static YADSR envelope;
    envelope.SetSampleRate(48000);
    try {
        envelope.Store(store);
    } catch (const YException&) {
    }
    envelope.Update();
    CheckTable(envelope.GetTremoloShape());
    YADSRVoice voice;
    envelope.NoteOn(voice, 3);
    for (int32_t step = 0; step < 64; ++step) {
        if (step == 40) envelope.NoteOff(voice, 1, true);
        const double level = envelope.Advance(voice, 997);
        Check(level >= 0 && level <= 1);
    }
    return 0;
}
