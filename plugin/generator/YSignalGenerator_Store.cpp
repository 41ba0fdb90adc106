#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/YException.h"
#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/generator/YCustomSampleCodec.h"
#include "plugin/generator/YSignalGenerator.h"

namespace YSignalGeneratorStoreDetail {

const char* const kModes[] = {"Normal", "Harmonics"};
YKeywordTable<2> modes(kModes);

// Shared by every generator: whether editors mark the owner's position.
bool showHighlightPosition = true;

namespace S = YAttributeStore;

// The store of item in the direction of writing.
YXMLStore On(YXMLItem& item, bool writing) {
    return YXMLStore{uint8_t(writing ? YXMLStore::kWriting : 0), &item};
}

// A real written when it differs from its default by 1e-10 or more; read
// held to lo..hi, NaN as the default.
void StoreReal(YXMLItem& item, bool writing, const char* key, double& value, double byDefault,
               double lo = -1e300, double hi = 1e300) {
    YXMLStore store = On(item, writing);
    S::HeldReal(store, key, value, byDefault, lo, hi);
}

void StoreInt(YXMLItem& item, bool writing, const char* key, int32_t& value, int32_t byDefault, int32_t lo,
              int32_t hi) {
    YXMLStore store = On(item, writing);
    S::HeldInt(store, key, value, byDefault, lo, hi);
}

void StoreBool(YXMLItem& item, bool writing, const char* key, bool& value, bool byDefault) {
    YXMLStore store = On(item, writing);
    S::Bool(store, key, value, byDefault);
}

// key followed by index, e.g. "Item3".
const char* IndexedKey(char* buffer, size_t size, const char* prefix, int32_t index) {
    std::snprintf(buffer, size, "%s%d", prefix, int(index));
    return buffer;
}

bool IsDefaultCustomShape(const YEnvelope& curve) {
    const double points[4][2] = {{0, 0}, {0.25, 1}, {0.75, -1}, {1, 0}};
    if (curve.GetPointCount() != 4) return false;
    for (int32_t i = 0; i < 4; ++i) {
        const YEnvelopePoint& point = curve.GetPoint(i);
        if (std::fabs(point.x - points[i][0]) >= 1e-10 || std::fabs(point.y - points[i][1]) >= 1e-10 ||
            point.type != 1 || point.c != 0)
            return false;
    }
    return true;
}

// Removes the named sub-item when it has neither attributes nor sub-items.
bool KeepUnlessEmpty(YXMLItem& item, YXMLItem& sub) {
    if (sub.GetAttributeCount() > 0 || sub.GetSubItemCount() > 0) return true;
    item.SubItems().Unlink(&sub, false);
    return false;
}

const char* const kDetectionModes[] = {"Quick", "Accurate by detection", "Accurate by pitch"};
YKeywordTable<3> detectionModes(kDetectionModes);

// count floats as the compressed binary value of the sub-item key.
void WriteFloats(YXMLItem& item, const char* key, const float* values, int32_t count) {
    YXMLBinaryValue::Set(item.GetOrAddSubItem(YString::Static(key)), values, int64_t(count) * 4, true);
}

// count floats from the binary value of the sub-item key (added when
// missing); what is short, damaged or missing reads as zeros.
void ReadFloats(YXMLItem& item, const char* key, float* values, int32_t count) {
    YXMLItem& sub = item.GetOrAddSubItem(YString::Static(key));
    try {
        YXMLBinaryValue::ReadBytes(sub, values, int64_t(count) * 4, true, 2);
    } catch (const YException&) {
        std::fill(values, values + count, 0.0f);
    }
}

// Reads count elements of the numbered attributes prefix0, prefix1, ...;
// an element given as a sub-item of that name is its "value" attribute.
void ReadFloatArray(YXMLItem& item, float* values, int32_t count, const char* prefix) {
    char key[32];
    for (int32_t i = 0; i < count; ++i) {
        const YVariant* stored =
            S::FindElement(item, YString::Static(IndexedKey(key, sizeof key, prefix, i)));
        values[i] = stored ? float(stored->GetDouble()) : 0.0f;
    }
}

// Stored magnitudes are held to 0..1 and phases kept finite; NaN gives 0.
void HoldSpectrum(float* magnitudes, float* phases, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        magnitudes[k] = std::isnan(magnitudes[k]) ? 0.0f : std::clamp(magnitudes[k], 0.0f, 1.0f);
        if (!std::isfinite(phases[k])) phases[k] = 0;
    }
}

// The mode a load takes from item; shape mode when it names none it knows.
int32_t ReadMode(YXMLItem& item) {
    const YHashedString modeKey("Mode");
    if (!item.HasAttribute(modeKey)) return YSignalGenerator::kShapeMode;
    return std::max(modes.Find(item.GetAttribute().GetString()), 0);
}

// The stored spectrum's "Count" held to 0..256; current when it is missing.
int32_t ReadSpectrumCount(YXMLItem& item, int32_t current) {
    int32_t count = std::clamp(current, 0, YHarmonicSpectrum::kCount);
    StoreInt(item, false, "Count", count, count, 0, YHarmonicSpectrum::kCount);
    return count;
}

// count magnitudes and phases of the stored spectrum. The older form, with
// numbered X and Y elements instead of "Magnitudes", throws on an element
// sub-item without its value.
void ReadSpectrum(YXMLItem& item, float* magnitudes, float* phases, int32_t count) {
    if (item.FindSubItem(YString::Static("Magnitudes"))) {
        ReadFloats(item, "Magnitudes", magnitudes, count);
        ReadFloats(item, "Phases", phases, count);
    } else {
        ReadFloatArray(item, magnitudes, count, "X");
        ReadFloatArray(item, phases, count, "Y");
    }
}

// Reads aside what a load of item would throw on after its reset, so that
// the load throws before it changes anything: only the older spectrum form
// can. The count is the one the reset leaves when "Count" is missing.
void CheckSpectrum(YXMLItem& item) {
    if (ReadMode(item) != YSignalGenerator::kHarmonicsMode) return;
    YXMLItem* sub = item.FindSubItem(YString::Static("Harmonics"));
    // Left to the load: the newer form cannot throw and adds "Phases" when missing.
    if (!sub || sub->FindSubItem(YString::Static("Magnitudes"))) return;
    float magnitudes[YHarmonicSpectrum::kCount];
    float phases[YHarmonicSpectrum::kCount];
    ReadSpectrum(*sub, magnitudes, phases, ReadSpectrumCount(*sub, YSignalGenerator::kDefaultHarmonicCount));
}

} // namespace YSignalGeneratorStoreDetail

void YSignalGenerator::StoreSpectrum(YXMLStore& store) {
    using namespace YSignalGeneratorStoreDetail;
    if (!store.item) return;
    YXMLItem& item = *store.item;
    // The count and the copy are what a render reads; the audio thread only
    // tries this lock, so a panel load never holds it up.
    YScopedLock hold(lock);
    YHarmonicSpectrum& s = editedSpectrum;
    if (store.IsWriting()) {
        const int32_t count = std::clamp(harmonicCount, 0, YHarmonicSpectrum::kCount);
        YVariant number;
        number.SetInt(count);
        item.SetAttribute(YHashedString("Count"), number);
        WriteFloats(item, "Magnitudes", s.magnitudes, count);
        WriteFloats(item, "Phases", s.phases, count);
    } else {
        const int32_t count = ReadSpectrumCount(item, harmonicCount);
        // Read aside, so that a damaged legacy form leaves the spectrum as it was.
        float magnitudes[YHarmonicSpectrum::kCount] = {};
        float phases[YHarmonicSpectrum::kCount] = {};
        std::copy(s.magnitudes + count, std::end(s.magnitudes), magnitudes + count);
        std::copy(s.phases + count, std::end(s.phases), phases + count);
        ReadSpectrum(item, magnitudes, phases, count);
        HoldSpectrum(magnitudes, phases, count);
        harmonicCount = count;
        std::copy(std::begin(magnitudes), std::end(magnitudes), s.magnitudes);
        std::copy(std::begin(phases), std::end(phases), s.phases);
    }
    activeSpectrum = editedSpectrum;
}

void YSignalGenerator::StoreHarmonicsGenerator(YXMLStore& store) {
    using namespace YSignalGeneratorStoreDetail;
    if (!store.item) return;
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();
    // The seed and the sample are read by a render that regenerates the spectrum.
    YScopedLock hold(lock);
    YHarmonicSpectrum& s = editedSpectrum;
    // Missing keys keep their values: the main store resets first, a panel
    // preset keeps what the panel shows.
    auto kept = [&](const char* key, double& value, double lo, double hi) {
        const YHashedString name(key);
        if (writing) {
            YVariant number;
            number.SetDouble(value);
            item.SetAttribute(name, number);
        } else if (item.HasAttribute(name)) {
            const double read = item.GetAttribute().GetDouble();
            if (!std::isnan(read)) value = std::clamp(read, lo, hi);
        }
    };
    kept("Harmonicity", s.harmonicity, -1, 1);
    kept("Slope", s.slope, -1, 1);
    kept("Fullness", s.fullness, 0, 1);
    kept("FundamentalMinimum", s.fundamentalMinimum, 0, 1);
    kept("SampleRatio", s.sampleRatio, 0, 1);
    const YHashedString seedKey("Seed");
    if (writing) {
        YVariant number;
        number.SetInt64(int64_t(seed));
        item.SetAttribute(seedKey, number);
    } else if (item.HasAttribute(seedKey)) {
        seed = uint64_t(item.GetAttribute().GetInt64());
    }
    kept("SamplePosition", sampleAnalysis.position, 0, 1);
    StoreReal(item, writing, "SampleAveraging", sampleAnalysis.averaging, 1, 0, 1e6);

    const YHashedString detectionKey("DetectionMode");
    if (writing) {
        if (sampleAnalysis.detectionMode != 2) {
            YVariant text;
            text.SetText(YString::Static(kDetectionModes[std::clamp(sampleAnalysis.detectionMode, 0, 2)]));
            item.SetAttribute(detectionKey, text);
        }
    } else {
        sampleAnalysis.detectionMode = 2;
        if (item.HasAttribute(detectionKey)) {
            const int32_t found = detectionModes.Find(item.GetAttribute().GetString());
            if (found >= 0) sampleAnalysis.detectionMode = found;
        }
    }
    const YHashedString pathKey("SampleFilePath");
    if (writing) {
        YVariant text;
        text.SetText(sampleAnalysis.filePath);
        item.SetAttribute(pathKey, text);
    } else if (item.HasAttribute(pathKey)) {
        sampleAnalysis.filePath = item.GetAttribute().GetString();
    }
    StoreBool(item, writing, "SampleAvailable", sampleAnalysis.available, false);
    if (sampleAnalysis.available) {
        const int32_t count = std::clamp(harmonicCount, 0, YHarmonicSpectrum::kCount);
        if (writing) {
            WriteFloats(item, "SampleMagnitudes", sampleAnalysis.magnitudes, count);
            WriteFloats(item, "SamplePhases", sampleAnalysis.phases, count);
        } else {
            ReadFloats(item, "SampleMagnitudes", sampleAnalysis.magnitudes, count);
            ReadFloats(item, "SamplePhases", sampleAnalysis.phases, count);
            HoldSpectrum(sampleAnalysis.magnitudes, sampleAnalysis.phases, count);
        }
    }
    StoreReal(item, writing, "PostProcess.Sharpen", s.sharpen, 0, -1, 1);
    StoreReal(item, writing, "PostProcess.Noise", s.noise, 0, 0, 1);
    StoreReal(item, writing, "PostProcess.Clean", s.clean, 0, 0, 1);
    StoreReal(item, writing, "PostProcess.Compress", s.compress, 0, 0, 1);
    StoreReal(item, writing, "PostProcess.Harmonize", s.harmonize, 0, 0, 1);
    activeSpectrum = editedSpectrum;
}

std::vector<float> YSignalGenerator::DecodeCustomSample(YXMLItem& item) const {
    YXMLItem* sample = item.FindSubItem(YString::Static("CustomSample"));
    if (!sample) return {};
    const YCustomSampleCodec* codec = GetCustomSampleCodec();
    std::vector<float> decoded(size_t(kTableSize) + 1, 0.0f);
    if (sample->HasAttribute(YHashedString("flac"))) {
        if (!codec) ThrowYException(YString::Static("Could not load FLAC file."), YException::kData);
        YMemoryStream stream;
        YXMLBinaryValue::ReadToStream(*sample, stream, false);
        // One frame past the table tells a longer stream, which gives silence.
        if (codec->read(stream, decoded.data(), kTableSize + 1) != kTableSize)
            std::fill(decoded.begin(), decoded.end(), 0.0f);
    } else if (YXMLBinaryValue::ReadBytes(*sample, decoded.data(), sizeof(float) * kTableSize, true, 0) <=
               0) {
        decoded.clear();
    }
    return decoded;
}

void YSignalGenerator::StoreCustomSample(YXMLItem& item, bool writing, const std::vector<float>& decoded) {
    using namespace YSignalGeneratorStoreDetail;
    const YString key = YString::Static("CustomSample");
    const YHashedString depthKey("Depth"), flacKey("flac");
    const YCustomSampleCodec* codec = GetCustomSampleCodec();
    if (writing) {
        if (!customSamplePresent) return;
        YXMLItem& sample = item.GetOrAddSubItem(key);
        YVariant depth;
        depth.SetDouble(edited.sampleDepth);
        sample.SetAttribute(depthKey, depth);
        if (!codec) {
            // The older raw form, which every reader takes.
            YXMLBinaryValue::Set(sample, GetCustomSample(), sizeof(float) * kTableSize, false);
            return;
        }
        YMemoryStream stream;
        codec->write(GetCustomSample(), kTableSize, stream);
        YXMLBinaryValue::Set(sample, stream.GetData(), stream.GetSize(), false);
        bool flac = true;
        StoreBool(sample, true, "flac", flac, false);
        return;
    }
    YXMLItem* sample = item.FindSubItem(key);
    if (!sample) {
        customSamplePresent = false;
        edited.sampleDepth = 0;
        return;
    }
    double depth = edited.sampleDepth;
    StoreReal(*sample, false, "Depth", depth, depth, 0, 1);
    const bool replace = !decoded.empty();
    // The render reads the sample under the lock (held already in Store).
    YScopedLock hold(lock);
    if (replace) {
        float* points = EditCustomSample();
        for (int32_t i = 0; i < kTableSize; ++i) {
            const float v = decoded[size_t(i)];
            // Raw floats may be anything; the FLAC form holds full scale.
            points[i] = std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f;
        }
    }
    customSamplePresent = true;
    edited.sampleDepth = depth;
}

bool YSignalGenerator::StoreOperations(YXMLStore& store, const std::vector<float>* decodedSample) {
    using namespace YSignalGeneratorStoreDetail;
    if (!store.item) return false;
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();
    // Decoded before anything changes: a damaged sample throws and the
    // generator stays as it was. A write reads none.
    std::vector<float> own;
    if (!decodedSample) {
        if (!writing) own = DecodeCustomSample(item);
        decodedSample = &own;
    }
    YXMLItem* operations = writing ? &item.GetOrAddSubItem(YString::Static("Operations"))
                                   : item.FindSubItem(YString::Static("Operations"));
    YXMLItem empty;
    YXMLItem& o = operations ? *operations : empty;
    YGeneratorSettings& s = edited;
    StoreReal(o, writing, "Phase", s.phase, 0);
    StoreReal(o, writing, "Skew", s.skew, 0, -1, 1);
    StoreReal(o, writing, "FullSkew", s.fullSkew, 0, -30, 30);
    StoreReal(o, writing, "Halve", s.halve, 0, -1, 1);
    StoreBool(o, writing, "PostEnable", s.postEnable, false);
    StoreBool(o, writing, "PostWrap", s.postWrap, false);
    StoreReal(o, writing, "PostScale", s.postScale, 1);
    StoreReal(o, writing, "PostAdd", s.postAdd, 0);
    StoreBool(o, writing, "TransformEnable", shapeTransformEnable, false);
    StoreBool(o, writing, "AmplitudeTransformEnable", amplitudeTransformEnable, false);
    char key[32];
    for (int32_t h = 0; h < YGeneratorSettings::kHarmonicCount; ++h) {
        StoreReal(o, writing, IndexedKey(key, sizeof key, "Harmonic", h + 2), s.harmonics[h], 0);
        StoreReal(o, writing, IndexedKey(key, sizeof key, "HarmonicPhase", h + 2), s.harmonicPhases[h], 0);
    }
    StoreReal(o, writing, "Fundamental", fundamental, 1);
    const char* const curveKeys[2] = {"Transform", "AmplitudeTransform"};
    YEnvelope* const curves[2] = {&shapeTransform, &amplitudeTransform};
    const bool enabled[2] = {shapeTransformEnable, amplitudeTransformEnable};
    for (int32_t i = 0; i < 2; ++i) {
        if (!enabled[i]) continue;
        YXMLItem* sub = writing ? &o.AddSubItem(YString::Static(curveKeys[i]))
                                : o.FindSubItem(YString::Static(curveKeys[i]));
        if (!sub) continue;
        YXMLStore curveStore{uint8_t(store.flags & 0x03), sub};
        curves[i]->Store(curveStore, true);
    }
    StoreCustomSample(item, writing, *decodedSample);
    active = edited;
    return operations && KeepUnlessEmpty(item, *operations);
}

void YStepSequence::Store(YXMLItem& item, bool writing, YGeneratorSettings& s) {
    using namespace YSignalGeneratorStoreDetail;
    YXMLItem* stepItem =
        writing ? &item.GetOrAddSubItem(YString::Static("Step")) : item.FindSubItem(YString::Static("Step"));
    YXMLItem empty;
    YXMLItem& st = stepItem ? *stepItem : empty;
    StoreInt(st, writing, "StepItemCount", count, 8, 1, YGeneratorSettings::kStepCount);
    StoreReal(st, writing, "StepDepth", s.stepDepth, 0, 0, 1);
    StoreBool(st, writing, "StepBaseLowest", baseLowest, true);
    StoreInt(st, writing, "StepQuantization", quantization, 1, 1, 1024);
    const YHashedString presetKey("STEPPRESET");
    const YGeneratorSettings defaults;
    bool defaultPattern = true;
    for (int32_t i = 0; i < YGeneratorSettings::kStepCount; ++i)
        defaultPattern = defaultPattern && s.stepLevels[i] == defaults.stepLevels[i];
    char key[32];
    if (writing) {
        if (defaultPattern) {
            YVariant marker;
            marker.SetInt(0);
            item.SetAttribute(presetKey, marker);
        }
    }
    const bool useMarker = writing ? defaultPattern : item.HasAttribute(presetKey);
    if (!useMarker)
        for (int32_t i = 0; i < count; ++i)
            StoreReal(st, writing, IndexedKey(key, sizeof key, "Item", i), s.stepLevels[i], 1, -1e6, 1e6);
    for (int32_t i = 0; i < count; ++i)
        StoreInt(st, writing, IndexedKey(key, sizeof key, "Types", i), types[i], 0, 0, 36);
    if (stepItem && writing) KeepUnlessEmpty(item, *stepItem);
}

bool& YSignalGenerator::ShowHighlightPosition() noexcept {
    return YSignalGeneratorStoreDetail::showHighlightPosition;
}

void YSignalGenerator::StoreAdvancedSettings(YXMLStore& store) {
    if (!store.item) return;
    const std::vector<float> decodedSample =
        store.IsWriting() ? std::vector<float>() : DecodeCustomSample(*store.item);
    YScopedLock hold(lock);
    StoreOperations(store, &decodedSample);
}

void YSignalGenerator::Store(YXMLStore& store) {
    using namespace YSignalGeneratorStoreDetail;
    if (!store.item) return;
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();
    // Damage a load would meet after its reset is found before it: a
    // damaged custom sample or older spectrum throws and the generator
    // stays as it was.
    const std::vector<float> decodedSample = writing ? std::vector<float>() : DecodeCustomSample(item);
    if (!writing) CheckSpectrum(item);
    {
        YScopedLock hold(lock);
        if (!writing) ResetSettings(false);
        const YHashedString modeKey("Mode");
        if (writing) {
            if (mode == kHarmonicsMode) {
                YVariant text;
                text.SetText(YString::Static(kModes[1]));
                item.SetAttribute(modeKey, text);
            }
        } else {
            mode = ReadMode(item);
        }
        StoreBool(item, writing, "Normalize", normalize, true);
        StoreBool(item, writing, "Invert", invert, false);
        StoreBool(item, writing, "InterpolateShapeChanges", interpolateShapeChanges, !highFrequencyMode);
        {
            // One flag for every generator, which instances save and load on
            // several threads at once.
            std::atomic_ref<bool> shared(showHighlightPosition);
            bool show = shared.load(std::memory_order_relaxed);
            StoreBool(item, writing, "ShowHighlightPosition", show, true);
            if (!writing) shared.store(show, std::memory_order_relaxed);
        }
        StoreBool(item, writing, "Interpolate10", interpolate10, true);
        StoreBool(item, writing, "Assignable", assignable, true);
        if (mode == kHarmonicsMode) {
            const YString harmonicsKey = YString::Static("Harmonics");
            // A load without the sub-item reads an empty one: the older
            // spectrum form without its elements, all levels 0.
            YXMLStore harmonicsStore{uint8_t(store.flags & 0x03), &item.GetOrAddSubItem(harmonicsKey)};
            StoreSpectrum(harmonicsStore);
            StoreHarmonicsGenerator(harmonicsStore);
        }
        if (mode == kShapeMode) {
            YGeneratorSettings& s = edited;
            StoreReal(item, writing, "value", s.shapePosition, 5, 0, 15);
            StoreReal(item, writing, "Smoothness", s.smoothness, 0, 0, 1);
            StoreReal(item, writing, "EnvelopeDepth", s.customShapeDepth, 0, 0, 1);
            const YString envelopeKey = YString::Static("Envelope");
            if (writing) {
                if (!IsDefaultCustomShape(customShape)) {
                    YXMLStore curveStore{uint8_t(store.flags & 0x03), &item.AddSubItem(envelopeKey)};
                    customShape.Store(curveStore, true);
                }
            } else if (YXMLItem* sub = item.FindSubItem(envelopeKey)) {
                YXMLStore curveStore{uint8_t(store.flags & 0x03), sub};
                customShape.Store(curveStore, true);
            }

            steps.Store(item, writing, s);
            StoreOperations(store, &decodedSample);
        }
        active = edited;
        activeSpectrum = editedSpectrum;
    }
    if (!writing) {
        // The loaded spectrum is the one to render, not a regenerated one.
        spectrumDirty.store(false, std::memory_order_relaxed);
        renderNeeded.store(1, std::memory_order_relaxed);
        UpdateTable();
    }
}
