// Reads a parameter modulation from a settings tree loaded from hostile
// bytes. Whatever the tree says, the read must keep every count within the
// 4 by 4 block, every used slot's source within the list, every value within
// its range and every curve point within its curve's ranges; reading may not
// throw; and the block that the read produced must write, read and write
// again to the same tree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/YException.h"
#include "fuzz/FuzzTree.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterModulation.h"
#include "parameters/YStore.h"

namespace ModulationStoreFuzzDetail {

struct NamedModulator : YModulator {
    const char* name = "";
    YString GetModulatorName() const override { return YString::Static(name); }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override { return 0; }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float*, int32_t) override {}
};

// Five sources, at indexes 0 to 4. Both blocks of a run are built on the same list, so a source
// index means the same in each.
struct Sources : YModulatorList {
    const char* names[5] = {"LFO 1", "LFO 2", "Env 1", "Env 2", "Follower 1"};
    NamedModulator modulators[5];

    Sources() {
        for (int32_t i = 0; i < 5; ++i) {
            modulators[i].name = names[i];
            Add(modulators[i]);
        }
    }
};

// The owner is declared before the parameter that is set up with it, so it is constructed first
// and destroyed last. The modulation pointer is borrowed from the target.
struct Modulated {
    YParameterOwner owner;
    YRangedParameter target{YValueCell<double>(0), 0, 1, "{0.2}"};
    YParameterModulation* modulation = nullptr;

    explicit Modulated(Sources& sources) {
        YParameter::SetupReal(target, &owner, YString("Cutoff"), YString("Cutoff"), YString());
        target.EnableModulation(sources);
        modulation = dynamic_cast<YParameterModulation*>(target.GetModulation());
    }
};

void Check(bool condition) {
    if (!condition) std::abort();
}

// A NaN value fails too, since each comparison with it is false. Nothing is processed here, so the
// current value must still equal the set one.
template <typename P> void CheckInRange(const P& parameter) {
    const auto& member = parameter.Member();
    Check(parameter.GetValue() >= member.GetMin() && parameter.GetValue() <= member.GetMax());
    Check(parameter.GetCurrentValue() == parameter.GetValue());
}

void CheckCurve(const YEnvelope& curve) {
    for (int32_t i = 0; i < curve.GetPointCount(); ++i) {
        const YEnvelopePoint& point = curve.GetPoint(i);
        Check(point.x >= 0 && point.x <= 1 && point.y >= curve.GetMinY() && point.y <= curve.GetMaxY());
        Check(i == 0 || curve.GetPoint(i - 1).x <= point.x);
        Check(point.type >= 0 && point.type < kEnvelopePointTypeCount);
    }
}

void CheckBlock(YParameterModulation& m) {
    Check(m.GetRowCount() >= 0 && m.GetRowCount() <= YParameterModulation::kRows);
    CheckInRange(m.Depth());
    CheckInRange(m.AnalogDrift());
    CheckCurve(m.OutputTransformation());
    // CheckCurve accepts a curve without points, so this one's need for at least one is checked
    // apart.
    Check(m.OutputTransformation().GetPointCount() > 0);
    // Walks the whole block, not just the rows in use, so that leftovers behind the counts are
    // found.
    for (int32_t r = 0; r < YParameterModulation::kRows; ++r) {
        const int32_t count = m.GetSourceCount(r);
        Check(count >= 0 && count <= YParameterModulation::kSlotsPerRow);
        // With a row count of 2, rows 2 and 3 must have no sources.
        Check(r < m.GetRowCount() || count == 0);
        for (int32_t j = 0; j < YParameterModulation::kSlotsPerRow; ++j) {
            YModulationSourceSlot& slot = m.Slot(r, j);
            Check(slot.GetSourceIndex() >= -1 && slot.GetSourceIndex() < m.GetSources().GetCount());
            // Slots behind the row's count must be cleared to -1, the index for no source.
            Check(j < count || slot.GetSourceIndex() == -1);
            Check(slot.GetOperation() >= 0 && slot.GetOperation() < YModulationSourceSlot::kOperationCount);
            CheckInRange(slot.Amount());
            if (slot.GetTransformation()) CheckCurve(*slot.GetTransformation());
        }
    }
}

void Write(YParameterModulation& m, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting | YXMLStore::kShortKeys, &item};
    m.Store(store);
}

// Takes the same key flag as Write, so both directions use one key form. Even a YException aborts
// here.
void Read(YParameterModulation& m, YXMLItem& item) {
    YXMLStore store{YXMLStore::kShortKeys, &item};
    try {
        m.Store(store);
    } catch (...) {
        std::abort();
    }
}

} // namespace ModulationStoreFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ModulationStoreFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);

    // Declared before both blocks, so it outlives them.
    Sources sources;
    Modulated first(sources);
    Read(*first.modulation, tree);
    CheckBlock(*first.modulation);

    YXMLItem written(YString("MOD#Cutoff"));
    Write(*first.modulation, written);
    // Starts from a new block, so its state comes from the written tree and not from the first
    // read.
    Modulated second(sources);
    Read(*second.modulation, written);
    CheckBlock(*second.modulation);
    YXMLItem again(YString("MOD#Cutoff"));
    Write(*second.modulation, again);
    // Compares two written trees, not the input, which may hold values that the read had to
    // correct.
    Check(written.Compare(again) == 0);
    return 0;
}
