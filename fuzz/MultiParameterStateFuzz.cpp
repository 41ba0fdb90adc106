// Reads multiparameters (settings, links, expressions, bank values) from a
// settings tree loaded from hostile bytes, applies every one to its links and
// runs four blocks of their movement. Whatever the tree says, the read may
// fail only with a YException, the loaded counts and values stay within
// their ranges, the targets stay finite, and once written and read back the
// state writes, reads and writes again to the same tree.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/YException.h"
#include "fuzz/FuzzAllocationStacks.h"
#include "fuzz/FuzzTree.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "plugin/midi/YMultiParameterPlugin.h"

namespace MultiParameterStateFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Real : YRangedParameter {
    Real(YParameterOwner* owner, const char* name) : YRangedParameter(YValueCell<double>(0), 0, 1) {
        YParameter::SetupReal(*this, owner, YString::ConstructAnsi(name), YString::ConstructAnsi(name),
                              YString());
    }
};

// Four multiparameters and three targets named as short fuzz texts can.
struct Plugin : YMultiParameterPlugin {
    Plugin() {
        options.multiParameterCount = 4;
        Initialize();
    }
    Real a{this, "A"};
    Real b{this, "B"};
    Real c{this, "C"};
};

bool Read(YMultiParameterList& list, YXMLItem& item) {
    YXMLStore store{0, &item};
    try {
        list.Store(store);
    } catch (const YException&) {
        return false;
    } catch (...) {
        std::abort();
    }
    return true;
}

void Write(YMultiParameterList& list, YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    list.Store(store);
}

void CheckRanges(Plugin& plugin) {
    YMultiParameterList& list = plugin.GetMultiParameters();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        YMultiParameter& multi = *list.Get(i);
        Check(multi.Banks().GetCount() >= 1 && multi.Banks().GetCount() <= YMultiParameterBanks::kMaxCount);
        Check(int32_t(multi.Banks().GetNames().size()) == multi.Banks().GetCount());
        Check(multi.GetMode() >= 0 && multi.GetMode() <= YMultiParameter::kMeter);
        const double v = multi.GetValueParameter().GetValue();
        Check(v >= 0 && v <= 1);
        Check(multi.Controls().GetStepCountParameter().GetValue() >= 1);
        for (int32_t k = 0; k < multi.GetLinkCount(); ++k) {
            YParameterLink& link = *multi.GetParameterLink(k);
            for (int32_t bank = 0; bank < YParameterLinkBase::kBankCount; ++bank)
                Check(link.GetBankValue(bank) >= 0 && link.GetBankValue(bank) <= 1);
            Check(link.GetValue() >= 0 && link.GetValue() <= 1);
        }
    }
}

// Three plug-ins made once and reused: making and destroying one costs far
// more than a load. Each input first loads the multiparameters a fresh
// plug-in writes, so that nothing of the previous input is left.
struct Shared {
    Shared() {
        YXMLItem tree(YString("Plugin"));
        Write(first.GetMultiParameters(), tree);
        YMemoryStream bytes;
        YXMLDocument::Save(tree, bytes, true);
        fresh.assign(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    }
    Plugin& Reset(Plugin& plugin) {
        YXMLItem tree;
        LoadFuzzTree(fresh.data(), fresh.size(), tree);
        Check(Read(plugin.GetMultiParameters(), tree));
        for (Real* target : {&plugin.a, &plugin.b, &plugin.c}) {
            target->SetNormalizedChecked(0);
            target->SetNormalized(0);
        }
        return plugin;
    }
    Plugin first, second, third;
    std::vector<uint8_t> fresh;
};

Shared& Plugins() {
    // Never destroyed: the process ends with it.
    static Shared* shared = new Shared;
    return *shared;
}

} // namespace MultiParameterStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace MultiParameterStateFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);

    Shared& shared = Plugins();
    Plugin& plugin = shared.Reset(shared.first);
    YMultiParameterList& list = plugin.GetMultiParameters();
    const bool complete = Read(list, tree);
    CheckRanges(plugin);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        list.Get(i)->PrepareForProcessing();
        list.Get(i)->ApplyToLinks(false, true);
    }
    list.UpdateActivity();
    for (int32_t block = 0; block < 4; ++block) list.ProcessSubBlock(list.BeginBlock(), 64, 48000);
    for (Real* target : {&plugin.a, &plugin.b, &plugin.c}) {
        Check(std::isfinite(target->GetValue()) && target->GetValue() >= 0 && target->GetValue() <= 1);
        Check(std::isfinite(target->GetCurrentValue()));
    }

    if (complete) {
        // One cycle first: a multiparameter without links that was stored
        // with its link ranges on loads them off, as the stored form says.
        YXMLItem first(YString("Plugin"));
        Write(list, first);
        Plugin& second = shared.Reset(shared.second);
        Check(Read(second.GetMultiParameters(), first));
        YXMLItem written(YString("Plugin"));
        Write(second.GetMultiParameters(), written);
        Plugin& third = shared.Reset(shared.third);
        Check(Read(third.GetMultiParameters(), written));
        YXMLItem again(YString("Plugin"));
        Write(third.GetMultiParameters(), again);
        Check(written.Compare(again) == 0);
    }
    return 0;
}
