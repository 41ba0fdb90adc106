/*
 * Moves the analyzer's settings between its members and an XML item, each key handled by one call
 * for both directions: the store's IsWriting decides whether the member goes out or the stored
 * value comes in. Store runs the analysis keys, then the display keys, and a load ends with the
 * set-up that waited for a watcher. Small helpers bridge the types: floats pass through doubles,
 * atomics through plain locals, choices through keyword text and colours through hex text. Order
 * matters on a load, because older key names are read after the current ones and override them,
 * and the smoothing kernels are rebuilt once their inputs are in.
 */
#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/core/YSpectrumAnalyzer.h"

namespace {

namespace S = YAttributeStore;

const char* const kChannelModeNames[4] = {"Left", "Right", "Mix", "Left and right"};

// The table is built on the first call and shared by later ones; the language makes that first
// construction thread-safe.
YKeywordTable<4>& ChannelModeNames() {
    static YKeywordTable<4> names(kChannelModeNames);
    return names;
}
// A save leaves the palette out while it equals these five values, and a load without "Colors"
// puts them back. Changing one therefore also changes how settings saved with the old defaults
// look.
constexpr uint32_t kDefaultColors[5] = {0x00000000u, 0xFF143C78u, 0xFFBE6E00u, 0xFFFFBE00u, 0xFFFFFFFFu};

void FloatIn(YXMLStore& store, const char* name, float& value, double defaultValue, double low, double high) {
    double number = value;
    S::Real(store, name, number, defaultValue, low, high);
    // Only a load writes back, so a save leaves the member as it is.
    if (!store.IsWriting()) value = float(number);
}

// An atomic cannot bind to a plain bool reference, so the value travels through a local and is
// stored back in both directions.
void AtomicBool(YXMLStore& store, const char* name, std::atomic<bool>& value, bool defaultValue) {
    bool v = value.load();
    S::Bool(store, name, v, defaultValue);
    value.store(v);
}

// A text key holding an index into names; an unknown or empty text reads the default.
template <int32_t N>
void NameIndex(YXMLStore& store, const char* name, int32_t& value, YKeywordTable<N>& names,
               int32_t defaultValue, bool always) {
    if (store.IsWriting()) {
        // Unless always is set, the default writes no key, which reads back the same because a
        // missing key gives defaultValue: channel mode 2 ("Mix") is left out, while a window type
        // of 2 is written. The clamp keeps the lookup inside the table, so 7 among four names
        // would write the last one.
        if (always || value != defaultValue)
            S::Set(*store.item, name,
                   S::TextValue(YString::Static(names.Keyword(std::clamp(value, 0, N - 1)))));
        return;
    }
    const YVariant* stored = S::Find(*store.item, name);
    const int32_t found = stored ? names.Find(stored->GetString()) : -1;
    value = found >= 0 ? found : defaultValue;
}

void ColorText(YXMLStore& store, const char* name, uint32_t& value) {
    if (store.IsWriting()) {
        S::Set(*store.item, name, S::TextValue(YColor(value).ToHexText()));
        return;
    }
    // A missing key loads 0 instead of keeping the colour the member had.
    const YVariant* stored = S::Find(*store.item, name);
    value = stored ? YColor::FromHexText(stored->GetString()).GetValue() : 0;
}

// The item is created if it is not there, on a load too, so reading can add empty sub-items to the
// tree. Only the two low flag bits pass on to the sub-store.
YXMLStore Sub(YXMLStore& store, const char* name) {
    return YXMLStore{uint8_t(store.flags & 0x03), &store.item->GetOrAddSubItem(YString::ConstructAnsi(name))};
}

// Removes a sub-item that holds nothing.
void DropIfEmpty(YXMLStore& sub) {
    // Call this as the last step on a sub-store, since its item is deleted here.
    if (sub.item->GetAttributeCount() == 0 && sub.item->GetSubItemCount() == 0) sub.item->Delete();
}

// How often v can be halved while it is 2 or more.
int32_t Halvings(int32_t v) {
    // The base-2 logarithm rounded down: 4096 and 5000 both give 12, and anything below 2,
    // negative numbers included, gives 0.
    int32_t count = 0;
    while (v >= 2) {
        v /= 2;
        count++;
    }
    return count;
}

} // namespace

void YSpectrumAnalyzer::Store(YXMLStore& store) {
    StoreAnalysisKeys(store);
    StoreDisplayKeys(store);
    // A loaded "EnableWhenHidden" makes a waiting analyzer analyse at once,
    // as one set up before the load does.
    if (!store.IsWriting()) RunWaitingSetup();
}

void YSpectrumAnalyzer::StoreAnalysisKeys(YXMLStore& store) {
    const bool reading = !store.IsWriting();
    S::Bool(store, "Enabled", settings.enabled, true);
    int32_t s = source.load();
    S::Int(store, "Source", s, 3, 0, 5);
    // Without a source to choose, a loaded choice falls back to the first;
    // saving leaves the current choice alone.
    if (reading) {
        if (!(flags.load() & (kInputSource | kSideChainSource))) s = 0;
        source.store(s);
    }
    S::Real(store, "Slope", display.slope, 3, -100, 100);
    S::Real(store, "Gain", display.gain, 0, -200, 200);
    S::Real(store, "Deharmonize", display.deharmonize, 0, 0, 1);
    S::Real(store, "Decay", display.decay, 0, 0, 0.999);
    int32_t mode = analyzerChannelMode.load();
    NameIndex(store, "AnalyzerChannelMode", mode, ChannelModeNames(), 2, false);
    analyzerChannelMode.store(mode);
    S::Bool(store, "Normalize", display.normalize, true);
    S::Bool(store, "NormalizeAbove0", display.normalizeAbove0, true);
    AtomicBool(store, "Freeze", freeze, false);
    S::Bool(store, "SuperResolution", settings.superResolution, false);
    S::Int(store, "ViewType", display.viewType, 0, 0, 255);
    FloatIn(store, "Alpha", alpha, defaultAlpha, 0, 1);
    S::Real(store, "AverageLength", settings.averageLength, 0.3, 0, 60);
    S::Real(store, "Smoothness", smoothing.smoothness, 0.01, 0, 1);
    S::Real(store, "MinSmoothness", smoothing.minSmoothness, 1, 0, 1);
    S::Real(store, "TimeResolution", settings.timeResolution, 0, 0, 1);
    S::Real(store, "PeakDetection", peakDetection, 0, 0, 1);
    S::Real(store, "PeakDetectionThreshold", peakDetectionThreshold, -40, -200, 0);
    S::Bool(store, "MaximizedSmoothing", smoothing.maximizedSmoothing, false);
    S::Bool(store, "LogAveraging", settings.logAveraging, true);
    AtomicBool(store, "EnableWhenHidden", enableWhenHidden, false);
    S::Bool(store, "UsePeakMax", display.usePeakMax, true);
    S::Bool(store, "RainbowEnabled", display.rainbowEnabled, false);
    FloatIn(store, "RainbowAlpha", display.rainbowAlpha, 0.6, 0, 1);

    YXMLStore smooth = Sub(store, "SmoothnessEnv");
    smoothing.smoothnessEnv.Store(smooth, true);
    // An envelope without points becomes a line from 1 to 0, when saving as well. This stands
    // before UpdateSmoothing so that the kernels are not built from an empty envelope.
    if (smoothing.smoothnessEnv.GetPointCount() == 0) smoothing.smoothnessEnv.SetLine(1.0, 0.0);
    // Needs the smoothness values, the maximized switch and the envelope, all read above.
    if (reading) UpdateSmoothing();

    YXMLStore zoom = Sub(store, "Zoom");
    S::Real(zoom, "MinX", display.zoomX[0], 0, 0, 1);
    S::Real(zoom, "MaxX", display.zoomX[1], 1, 0, 1);
    S::Real(zoom, "MinY", display.zoomY[0], 0, 0, 1);
    S::Real(zoom, "MaxY", display.zoomY[1], 1, 0, 1);

    S::Int(store, "ResolutiondB", display.resolutiondB, -60, -200, -10);
    S::Int(store, "FFTSizePow", settings.fftSizePow, 12, 8, 16);
    S::Int(store, "OverlapPow", settings.overlapPow, 2, 0, 4);
    NameIndex(store, "WindowType", settings.windowType, GetWindowTypeNames(), 2, true);
    ColorText(store, "AxisColor", display.axisColor);
    ColorText(store, "GridColor", display.gridColor);
    if (reading) {
        // The older keys hold the size itself, not its power of two: an "FFTSize" of 4096 becomes
        // 12, and 128 gives 7, which is raised to 8. They are read after the current keys and so
        // win where both are present.
        if (const YVariant* legacy = S::Find(*store.item, "FFTSize"))
            settings.fftSizePow = std::clamp(Halvings(legacy->GetInt()), 8, 16);
        if (const YVariant* legacy = S::Find(*store.item, "Overlap"))
            settings.overlapPow = std::clamp(Halvings(legacy->GetInt()), 0, 4);
    }
}

void YSpectrumAnalyzer::StoreDisplayKeys(YXMLStore& store) {
    const bool reading = !store.IsWriting();
    YXMLStore weighting = Sub(store, "Prefiltering");
    prefilter.Store(weighting);

    bool anyEnabled = false;
    for (int32_t n = 0; n < kSourceCount; n++) {
        static constexpr const char* kNames[kSourceCount] = {"AP0", "AP1", "AP2", "AP3"};
        YXMLStore sub = Sub(store, kNames[n]);
        S::Bool(sub, "Enabled", settings.sourceEnabled[n], false);
        display.sourceDisplay[n].Store(sub);
        anyEnabled = anyEnabled || settings.sourceEnabled[n];
        DropIfEmpty(sub);
    }
    // A load that enables no source switches the first one on; a save writes the sources as they
    // are.
    if (reading && !anyEnabled) settings.sourceEnabled[0] = true;

    S::Bool(store, "ComparisonEnable", display.comparisonEnable, false);
    if (reading)
        if (const YVariant* legacy = S::Find(*store.item, "ShowComparison"))
            display.comparisonEnable = legacy->GetBool();
    // Tested after the older key has had its say, since that decides whether the spectrum is read.
    // With the comparison off, a load leaves the spectrum in memory untouched.
    if (display.comparisonEnable) {
        YXMLStore sub = Sub(store, "Comparison");
        StoreSpectrumValues(display.comparisonSpectrum, sub);
        display.comparisonDisplay.Store(sub);
    }

    YXMLStore sonogram = Sub(store, "Sonogram");
    S::Bool(sonogram, "Enabled", settings.sonogramEnabled, false);
    FloatIn(sonogram, "Alpha", display.sonogramAlpha, 1, 0, 1);
    DropIfEmpty(sonogram);

    if (!reading) {
        if (!std::equal(colors, colors + 5, kDefaultColors)) {
            YXMLStore sub = Sub(store, "Colors");
            StoreSonogramPalette(colors, sub);
        }
    } else if (YXMLItem* palette = store.item->FindSubItem(YString::Static("Colors"))) {
        // The item comes from FindSubItem, not Sub, so a load can tell a missing palette from a
        // stored one and does not create it.
        YXMLStore sub{uint8_t(store.flags & 0x03), palette};
        StoreSonogramPalette(colors, sub);
    } else {
        std::copy(kDefaultColors, kDefaultColors + 5, colors);
    }
}
