#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "modules/dynamics/YZestraComp.h"
#include "parameters/YStore.h"

namespace YZestraCompStoreDetail {

const YHashedString& ShapeCollapsedKey() {
    static const YHashedString key("ShapeCollapsed");
    return key;
}

const YHashedString& EnabledKey() {
    static const YHashedString key("Enabled");
    return key;
}

YString Name(const char* base, int32_t number) {
    YString name = YString::ConstructAnsi(base);
    if (number > 0) name.Append(YString::FromInteger(number));
    return name;
}

// The first sub-item of that name, added empty when there is none.
YXMLStore Section(const YXMLStore& store, const YString& name) {
    return MakeSubStore(store, store.item->GetOrAddSubItem(name));
}

// A boolean attribute written only when true and read as false when absent.
void StoreFlag(const YXMLStore& store, const YHashedString& key, bool& flag) {
    if (store.IsWriting()) {
        if (!flag) return;
        YVariant value;
        value.SetInt8(1);
        store.item->SetAttribute(key, value);
    } else {
        flag = store.item->HasAttribute(key) && store.item->GetAttribute().GetBool();
    }
}

// A transformation curve; one without points becomes the rising line.
void StoreCurve(const YXMLStore& store, YEnvelope& curve) {
    YXMLStore copy = store;
    curve.Store(copy, !store.IsWriting());
    if (curve.GetPointCount() == 0) curve.SetLine(0, 1);
}

// The follower settings with their custom shapes in the section; the modes
// decide after the settings were stored, so a load reads the shapes its
// own modes ask for.
void StoreFollower(const YXMLStore& store, YZestraComp::FollowerSlot& slot) {
    YXMLStore settings = store;
    slot.settings.Store(settings);
    if (slot.settings.AttackMode >= YFollowerSettings::kCustom) {
        YXMLStore shape = Section(store, YString("CustomAttackShape"));
        slot.follower.GetAttackShapeCurve().Store(shape, !store.IsWriting());
    }
    if (slot.settings.ReleaseMode >= YFollowerSettings::kCustom) {
        YXMLStore shape = Section(store, YString("CustomReleaseShape"));
        slot.follower.GetReleaseShapeCurve().Store(shape, !store.IsWriting());
    }
}

} // namespace YZestraCompStoreDetail

void YZestraComp::Store(YXMLStore& store) {
    using namespace YZestraCompStoreDetail;
    YModulatorPlugin::Store(store);
    const bool writing = store.IsWriting();
    const bool productShell = (options.optionFlagsH & YPluginOptions::H::kProductShell) != 0;

    // Presets, undo and redo leave the editor's view as it is.
    if (writing || !IsPresetStore(store)) StoreFlag(store, ShapeCollapsedKey(), shapeCollapsed);
    {
        YXMLStore section = Section(store, YString("YDynamicsMeters2"));
        meters.Meters().Store(section);
    }
    for (int32_t k = 1; k <= kFollowerCount; ++k) {
        FollowerSlot& slot = slots[size_t(k - 1)];
        // A compact state written before every slot was kept leaves such a slot as it is.
        if (!writing && productShell && !store.item->FindSubItem(Name("Follower", k))) continue;
        StoreFollower(Section(store, Name("Follower", k)), slot);
        {
            YXMLStore section = Section(store, Name("Preprocessor", k));
            slot.preprocessor.Store(section, false);
        }
        // The curves are kept while a transformation is off, so that it
        // comes back as it was when switched on again.
        YXMLStore in = Section(store, Name("TransformationIn", k));
        StoreFlag(in, EnabledKey(), slot.transformInEnabled);
        StoreCurve(in, slot.transformIn);
        YXMLStore out = Section(store, Name("Transformation", k));
        StoreFlag(out, EnabledKey(), slot.transformOutEnabled);
        StoreCurve(out, slot.transformOut);
        // A load holds the processing lock: a transformation it switched on
        // has its room before the next block.
        if (!writing) ReserveTransformations(slot);
    }
    {
        YXMLStore section = Section(store, YString("Eq"));
        equalizer.StoreSettings(section);
    }
    if (productShell) return;
    YXMLStore section = Section(store, YString("Analyzer"));
    analyzer.Store(section);
}

bool YZestraComp::StoreGroup(YSectionParameter& group, YXMLStore& store) {
    using namespace YZestraCompStoreDetail;
    const bool result = YModulatorPlugin::StoreGroup(group, store);
    int32_t k = 0;
    while (k < kFollowerCount && &parameters.followerParameters[size_t(k)].section != &group) ++k;
    if (k == kFollowerCount) return result;
    FollowerSlot& slot = slots[size_t(k)];
    StoreFollower(Section(store, YString("Follower")), slot);
    {
        YXMLStore section = Section(store, YString("Preprocessor"));
        slot.preprocessor.Store(section, false);
    }
    YXMLStore in = Section(store, YString("TransformationIn"));
    StoreCurve(in, slot.transformIn);
    StoreFlag(in, EnabledKey(), slot.transformInEnabled);
    YXMLStore out = Section(store, YString("Transformation"));
    StoreCurve(out, slot.transformOut);
    StoreFlag(out, EnabledKey(), slot.transformOutEnabled);
    if (!store.IsWriting()) ReserveTransformations(slot);
    return true;
}
