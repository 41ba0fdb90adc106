#include <algorithm>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YKeywordTable.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterModulation.h"
#include "parameters/YStore.h"

namespace YParameterModulationStoreDetail {

const char* const kDomainNames[] = {"Off", "Linear frequency"};
YKeywordTable<2> domainNames(kDomainNames);
const char* const kOperationNames[] = {"Mul", "Add", "Sub", "Max", "Min"};
YKeywordTable<5> operationNames(kOperationNames);

// The source a slot reads when its entry is missing.
const char* const kDefaultSourceName = "Env 1";

// A name followed by a row or slot number: "R0", "src3", "Transformation1".
YString Numbered(const char* prefix, int32_t number) {
    YString text = YString::Static(prefix);
    text.Append(YString::FromInteger(number));
    return text;
}

// A bool that is written only when it differs from the value that its
// absence reads as.
void StoreBool(YXMLItem& item, const YHashedString& key, bool& field, bool writing, bool missing) {
    if (writing) {
        if (field == missing) return;
        YVariant value;
        value.SetInt8(field ? 1 : 0);
        item.SetAttribute(key, value);
    } else {
        field = item.HasAttribute(key) ? item.GetAttribute().GetBool() : missing;
    }
}

// An index written as its keyword when it is not 0; a missing or unknown
// text reads as 0.
template <int32_t N>
int32_t StoreKeyword(YXMLItem& item, const YHashedString& key, int32_t index, bool writing,
                     YKeywordTable<N>& keywords) {
    if (writing) {
        if (index > 0 && index < N) {
            YVariant value;
            value.SetText(YString::Static(keywords.Keyword(index)));
            item.SetAttribute(key, value);
        }
        return index;
    }
    if (!item.HasAttribute(key)) return 0;
    const int32_t found = keywords.Find(item.GetAttribute().GetString());
    return found > 0 ? found : 0;
}

// A count written when it is not 0; absent reads as 0. Returns what was read.
int32_t StoreCount(YXMLItem& item, int32_t count, bool writing) {
    static const YHashedString kCount("Count");
    if (writing) {
        if (count != 0) {
            YVariant value;
            value.SetInt(count);
            item.SetAttribute(kCount, value);
        }
        return count;
    }
    return item.HasAttribute(kCount) ? item.GetAttribute().GetInt() : 0;
}

} // namespace YParameterModulationStoreDetail

void StoreModulationCurve(YXMLStore& store, YEnvelope& curve) {
    if (!store.item) return;
    if (store.IsWriting()) {
        curve.Store(store, false);
        return;
    }
    // The points are held and ordered first: the envelope's own validation
    // pushes a point that is out of order up to its neighbour, where the
    // older form sorted it. Then the envelope loads its own form of them,
    // validated and without repeats, so that what is written loads the same.
    curve.Store(store, false);
    const double minX = curve.GetMinX(), maxX = curve.GetMaxX();
    const double minY = curve.GetMinY(), maxY = curve.GetMaxY();
    for (int32_t i = 0; i < curve.GetPointCount(); ++i) {
        YEnvelopePoint& point = curve.GetPoint(i);
        point.x = std::max(minX, std::min(maxX, point.x));
        point.y = std::max(minY, std::min(maxY, point.y));
    }
    curve.Sort();
    YXMLItem ordered(store.item->GetName());
    YXMLStore writing{uint8_t(store.flags | YXMLStore::kWriting), &ordered};
    curve.Store(writing, false);
    YXMLStore reading{uint8_t(store.flags & ~YXMLStore::kWriting), &ordered};
    curve.Store(reading, true);
}

void YParameterModulation::Store(YXMLStore& store) {
    using namespace YParameterModulationStoreDetail;
    if (!store.item) return;
    static const YHashedString kEnabled("Enabled"), kCircular("Circular"), kDomain("Domain"),
        kTransformationEnabled("TransformationEnabled");
    YXMLItem& item = *store.item;
    const bool writing = store.IsWriting();

    StoreBool(item, kEnabled, enabled, writing, true);
    StoreBool(item, kCircular, circular, writing, false);
    domain = StoreKeyword(item, kDomain, domain, writing, domainNames);
    data->depth.StoreUnderName(store);
    data->analogDrift.StoreUnderName(store);

    const int32_t storedRows = StoreCount(item, rowCount, writing);
    if (!writing) rowCount = TakeStoredCount(storedRows, -1);
    for (int32_t row = 0; row < rowCount; ++row) {
        // Reading adds a missing row item too, as the store protocol does.
        YXMLStore rowStore = MakeSubStore(store, item.GetOrAddSubItem(Numbered("R", row)));
        StoreRow(rowStore, row);
    }

    StoreBool(item, kTransformationEnabled, outputTransformationEnabled, writing, false);
    if (outputTransformationEnabled) {
        YXMLStore curveStore = MakeSubStore(store, item.GetOrAddSubItem(YString("Transformation")));
        YScopedLock hold(lock);
        StoreModulationCurve(curveStore, outputTransformation);
        // A new or empty curve item gives the neutral line.
        if (!writing && outputTransformation.GetPointCount() == 0) outputTransformation.SetLine(0, 1);
    } else if (!writing) {
        YScopedLock hold(lock);
        outputTransformation.SetLine(0, 1);
    }
    if (!writing) PrepareOutputTransformation();

    if (writing) return;
    for (int32_t row = rowCount; row < kRows; ++row) {
        // The flag is reset too, so that a load gives the state that was
        // saved, whatever the rows held before.
        sourceCounts[row] = 0;
        data->upAndDown[row] = false;
        for (YModulationSourceSlot& slot : data->rows[row]) slot.Reset();
    }
}

void YParameterModulation::StoreRow(YXMLStore& store, int32_t row) {
    using namespace YParameterModulationStoreDetail;
    static const YHashedString kUpAndDown("UpAndDown");
    YXMLItem& rowItem = *store.item;
    const bool writing = store.IsWriting();

    const int32_t storedCount = StoreCount(rowItem, sourceCounts[row], writing);
    if (!writing) sourceCounts[row] = TakeStoredCount(storedCount, row);
    StoreBool(rowItem, kUpAndDown, data->upAndDown[row], writing, false);

    const int32_t count = sourceCounts[row];
    const bool rowCurveOn = writing && HasCurveOn(row);
    for (int32_t j = 0; j < count; ++j) {
        YModulationSourceSlot& slot = data->rows[row][j];
        const YHashedString sourceKey = YHashedString::Of(Numbered("src", j));
        if (writing) {
            // A slot without a valid source writes an empty name, which
            // reads back as no source.
            const int32_t index = slot.GetSourceIndex();
            YVariant name;
            name.SetText(index >= 0 && index < sources.GetCount() ? sources.GetSourceName(index) : YString());
            rowItem.SetAttribute(sourceKey, name);
        } else {
            const YString name = rowItem.HasAttribute(sourceKey) ? rowItem.GetAttribute().GetString()
                                                                 : YString::Static(kDefaultSourceName);
            int32_t index = sources.FindSource(name);
            if (index < 0 || index >= sources.GetCount()) {
                // No source rather than silently the first one.
                YFormatter message{
                    YString("Modulation of \"{0}\": the source \"{1}\" of slot {2} was not found.")};
                message.AddText(YString(target.GetName())).AddText(name).AddText(SlotLabel(row, j));
                LogLoadProblem(message);
                index = -1;
            }
            slot.SetSourceIndex(index);
        }
        {
            YScopedLock hold(slot.GetLock());
            StoreSlotTransformation(rowItem, store, row, j, rowCurveOn);
        }
        slot.Amount().StoreValue(store, Numbered("x", j), 1);
        slot.SetOperation(StoreKeyword(rowItem, YHashedString::Of(Numbered("op", j)), slot.GetOperation(),
                                       writing, operationNames));
        bool invert = slot.IsInverted();
        StoreBool(rowItem, YHashedString::Of(Numbered("invert", j)), invert, writing, false);
        slot.SetInverted(invert);
    }
    if (writing) return;
    for (int32_t j = count; j < kSlotsPerRow; ++j) data->rows[row][j].Reset();
}

bool YParameterModulation::HasCurveOn(int32_t row) {
    for (int32_t j = 0; j < sourceCounts[row]; ++j) {
        YModulationSourceSlot& slot = data->rows[row][j];
        YScopedLock hold(slot.GetLock());
        if (slot.GetTransformation() && slot.IsTransformationEnabled()) return true;
    }
    return false;
}

void YParameterModulation::StoreSlotTransformation(YXMLItem& rowItem, const YXMLStore& store, int32_t row,
                                                   int32_t slotIndex, bool rowCurveOn) {
    using namespace YParameterModulationStoreDetail;
    static const YHashedString kEnabled("Enabled");
    YModulationSourceSlot& slot = data->rows[row][slotIndex];
    const YString curveName = Numbered("Transformation", slotIndex);
    // The row's "Enabled" is one flag for all its curves; "Enabled" + slot
    // false marks a curve that is off in a row whose flag is on, so that each
    // slot's flag comes back as it was. Older readers ignore it.
    const YHashedString slotEnabledKey = YHashedString::Of(Numbered("Enabled", slotIndex));
    if (store.IsWriting()) {
        if (!slot.GetTransformation()) return;
        YXMLItem& curveItem = rowItem.GetOrAddSubItem(curveName);
        YVariant flag;
        if (slot.IsTransformationEnabled()) {
            flag.SetInt8(1);
            rowItem.SetAttribute(kEnabled, flag);
        } else if (rowCurveOn) {
            flag.SetInt8(0);
            rowItem.SetAttribute(slotEnabledKey, flag);
        }
        YXMLStore curveStore = MakeSubStore(store, curveItem);
        slot.StoreTransformation(curveStore);
        return;
    }
    YXMLItem* curveItem = rowItem.FindSubItem(curveName);
    if (!curveItem) {
        slot.SetTransformationEnabled(false);
        slot.DeleteTransformation();
        return;
    }
    bool on = rowItem.HasAttribute(kEnabled) && rowItem.GetAttribute().GetBool();
    if (on && rowItem.HasAttribute(slotEnabledKey)) on = rowItem.GetAttribute().GetBool();
    slot.SetTransformationEnabled(on);
    slot.CreateTransformation();
    YXMLStore curveStore = MakeSubStore(store, *curveItem);
    slot.StoreTransformation(curveStore);
}

int32_t YParameterModulation::TakeStoredCount(int32_t count, int32_t row) {
    const int32_t limit = row < 0 ? kRows : kSlotsPerRow;
    if (count >= 0 && count <= limit) return count;
    YFormatter message{row < 0
                           ? YString("Modulation of \"{0}\": the stored row count {1} is outside 0 to {3}.")
                           : YString("Modulation of \"{0}\": the stored source count {1} of row {2} is "
                                     "outside 0 to {3}.")};
    YString rowLabel;
    if (row >= 0) rowLabel.Append(char16_t(u'A' + row));
    message.AddText(YString(target.GetName())).AddInt(count).AddText(rowLabel).AddInt(limit);
    LogLoadProblem(message);
    return std::clamp(count, 0, limit);
}

void YParameterModulation::LogLoadProblem(YFormatter& message) {
    sources.LogLoadProblem(message.GetResult());
}
