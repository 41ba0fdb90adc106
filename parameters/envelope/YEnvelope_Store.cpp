/*
 * Saves an envelope to an XML item and loads it back. Writing uses one line code for a plain
 * two-point line whose ends lie on the bottom, middle or top of the range, and otherwise
 * attributes plus a sub-item per point; reading accepts both forms. Most values are left out when
 * they equal their default, so the defaults on the reading side must stay in step with the
 * conditions on the writing side. After reading, points are validated and repeated ones removed
 * until nothing changes, and only then is the cache refreshed.
 */
#include <algorithm>
#include <cmath>

#include "core/YTextCompare.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "parameters/YValue.h"
#include "parameters/envelope/YEnvelope.h"

// The stored form of envelopes: attributes on the envelope's item and one
// "Point" sub-item per point, or a single line code for a plain line.
namespace YEnvelopeStoreDetail {

// Below this size a value counts as zero and is not written: an x of 5e-11 is left out and loads
// as 0. Loading also uses it as the distance at which two points coincide.
constexpr double kTiny = 1e-10;

// The table is built on the first call and then shared, so the names are hashed once. The index is
// not checked; pass a KeyIndex value.
const YHashedString& Key(int32_t which) {
    static const YHashedString keys[] = {
        YHashedString("Assignable"),
        YHashedString("ENVPRESET"),
        YHashedString("DrawingMode"),
        YHashedString("SnapToGridX"),
        YHashedString("SnapToGridY"),
        YHashedString("OverrideUnitsX"),
        YHashedString("OverrideUnitsY"),
        YHashedString("MinX"),
        YHashedString("MinY"),
        YHashedString("MaxX"),
        YHashedString("MaxY"),
        YHashedString("x"),
        YHashedString("y"),
        YHashedString("c"),
        YHashedString("cx"),
        YHashedString("Type"),
        YHashedString("FlagsB"),
        YHashedString("SmoothingType"),
        YHashedString("SmoothX1"),
        YHashedString("SmoothX2"),
        YHashedString("Flags"),
        YHashedString("fixed"),
    };
    return keys[which];
}

// Positions in the table inside Key. Both lists must keep the same order: a name inserted into
// just one of them would shift the later attributes onto wrong names.
enum KeyIndex : int32_t {
    kAssignable,
    kEnvPreset,
    kDrawingMode,
    kSnapToGridX,
    kSnapToGridY,
    kOverrideUnitsX,
    kOverrideUnitsY,
    kMinX,
    kMinY,
    kMaxX,
    kMaxY,
    kX,
    kY,
    kC,
    kCx,
    kType,
    kFlagsB,
    kSmoothingType,
    kSmoothX1,
    kSmoothX2,
    kFlags,
    kFixed,
};

// Indexed by smoothing type. The first name is never written, because type 0 is left out, but it
// is understood on reading.
const char* const kSmoothingNames[] = {"Mode 1", "Mode 2"};

// GetAttribute takes no key and returns what HasAttribute has just found, so the two calls belong
// together in this order. The callers here finish with one result before they look up the next.
YVariant* Find(YXMLItem& item, int32_t key) {
    return item.HasAttribute(Key(key)) ? &item.GetAttribute() : nullptr;
}

// Needed ahead of std::clamp, which would let a NaN through unchanged.
double Finite(double value, double otherwise) noexcept {
    return std::isfinite(value) ? value : otherwise;
}

void WriteDouble(YXMLItem& item, int32_t key, double value) {
    YVariant number;
    number.SetDouble(value);
    item.SetAttribute(Key(key), number);
}

void WriteInt(YXMLItem& item, int32_t key, int32_t value) {
    YVariant number;
    number.SetInt(value);
    item.SetAttribute(Key(key), number);
}

void WriteByte(YXMLItem& item, int32_t key, int8_t value) {
    YVariant number;
    number.SetInt8(value);
    item.SetAttribute(Key(key), number);
}

void WriteText(YXMLItem& item, int32_t key, const char* text) {
    YVariant value;
    value.SetText(YString::Static(text));
    item.SetAttribute(Key(key), value);
}

// A missing attribute and a stored infinity or NaN both give the fallback, so the result is finite
// whenever the fallback is.
double ReadDouble(YXMLItem& item, int32_t key, double otherwise) {
    YVariant* value = Find(item, key);
    return value ? Finite(value->GetDouble(), otherwise) : otherwise;
}

// A name from the table (any case), or a number; -1 when it is neither.
int32_t ReadChoice(const YVariant& value, const char* const* names, int32_t count) {
    // Text is compared with the names only and never parsed as a number: the text "1" gives -1
    // unless a name reads so.
    if (value.GetType() == YVariant::kText) {
        const YString text = value.GetString();
        for (int32_t i = 0; i < count; i++)
            if (CompareTextNoCase(text, YString::Static(names[i])) == 0) return i;
        return -1;
    }
    // Only whole numbers inside the table count: with three names 2.0 gives 2, while 2.5 and 3
    // give -1. NaN fails the first comparison and gives -1 too.
    const double number = value.GetDouble();
    return number >= 0 && number < count && number == std::floor(number) ? int32_t(number) : -1;
}

// The level of a line code's end: 0 bottom, 1 middle, 2 top; -1 for none.
int32_t LineLevel(double y, double minY, double maxY) noexcept {
    // Bottom is tested first, so a range without height reports 0. In a range from 0 to 1, y = 0.5
    // gives 1.
    if (std::fabs(y - minY) < 1e-8) return 0;
    if (std::fabs(y - maxY) < 1e-8) return 2;
    if (std::fabs(y - (minY + maxY) / 2) < 1e-8) return 1;
    return -1;
}

// The way back from LineLevel. Callers pass two bits, so 3 can arrive although it is never
// written; it reads as the middle.
double LevelOf(int32_t code, double minY, double maxY) noexcept {
    if (code == 2) return maxY;
    if (code == 1 || code == 3) return (minY + maxY) / 2;
    return minY;
}

// Maps v from a saved range into the present one; a saved range without
// width (or not finite) maps nothing.
double Remap(double v, double savedMin, double savedMax, double min, double max) noexcept {
    const double width = savedMax - savedMin;
    // Written as a negated comparison so that a NaN width is caught as well. A negative width is
    // allowed and mirrors the value: 0.25 saved in 1 to 0 becomes 0.75 in 0 to 1.
    if (!(std::fabs(width) > 0) || !std::isfinite(width)) return v;
    // For example, 5 saved in 0 to 10 becomes 5 * 1 / 10 + 0 = 0.5 in 0 to 1. If the product
    // overflows, the value stays as it was.
    const double mapped = (v - savedMin) * (max - min) / width + min;
    return std::isfinite(mapped) ? mapped : v;
}

} // namespace YEnvelopeStoreDetail

using namespace YEnvelopeStoreDetail;

// Writes or reads one point, as the store's mode says. An attribute left out in the first half
// stands for the fallback in the second, so change the two together.
void StoreEnvelopePoint(YXMLStore& store, YEnvelopePoint& point) {
    YXMLItem& item = *store.item;
    // Valid for writing only: when reading, the point's flags are not loaded yet, so that half
    // tests them again later.
    const bool lockSides = point.flags & YEnvelopePointFlags::kLockSides;
    if (store.IsWriting()) {
        if (std::fabs(point.x) >= kTiny) WriteDouble(item, kX, point.x);
        if (std::fabs(point.y) >= kTiny) WriteDouble(item, kY, point.y);
        if (std::fabs(point.c) >= kTiny) WriteDouble(item, kC, point.c);
        if (std::fabs(point.cx) >= kTiny) WriteDouble(item, kCx, point.cx);
        // The type is left out when the reader would infer it from the curvature: type 2 with c =
        // 0.3 is omitted, type 2 with c = 0 is written.
        const int32_t defaultType = std::fabs(point.c) >= kTiny ? 2 : 1;
        if (point.type != defaultType) WriteText(item, kType, GetEnvelopePointType(point.type).name);
        // Written even when zero, since a missing value makes the reader try the other names and
        // then 0x0c. Only the low eight bits survive; 0x80 is stored as -128 and masked back to
        // 0x80 on reading.
        WriteByte(item, kFlagsB, int8_t(uint8_t(point.flags)));
        if (point.smoothingType != 0)
            WriteText(item, kSmoothingType, kSmoothingNames[point.smoothingType != 0]);
        if (std::fabs(point.smoothX1) >= kTiny) WriteDouble(item, kSmoothX1, point.smoothX1);
        // With locked sides the reader copies the first side, so the second is not stored.
        if (std::fabs(point.smoothX2) >= kTiny && !lockSides) WriteDouble(item, kSmoothX2, point.smoothX2);
        return;
    }
    // Every value read is held to what the evaluator can take.
    point.x = ReadDouble(item, kX, 0);
    point.y = ReadDouble(item, kY, 0);
    point.c = std::clamp(ReadDouble(item, kC, 0), -1.0, 1.0);
    point.cx = std::clamp(ReadDouble(item, kCx, 0), -1.0, 1.0);
    point.type = std::fabs(point.c) >= kTiny ? 2 : 1;
    if (YVariant* type = Find(item, kType)) {
        // Names come from the type table; a name or number outside it is "Mode 2".
        static const char* const* names = [] {
            static const char* table[kEnvelopePointTypeCount];
            for (int32_t i = 0; i < kEnvelopePointTypeCount; i++) table[i] = GetEnvelopePointType(i).name;
            return table;
        }();
        // An unknown type becomes 1 whatever the curvature is, unlike a missing one, which keeps
        // the type inferred from c.
        const int32_t chosen = ReadChoice(*type, names, kEnvelopePointTypeCount);
        point.type = chosen >= 0 ? chosen : 1;
    }
    // The first name found wins, and the two alternatives force extra bits on. A "Flags" of 1
    // loads as 0x81, a "fixed" of 1 as 0x0d, and no attribute at all as 0x0c.
    if (YVariant* flags = Find(item, kFlagsB))
        point.flags = uint32_t(flags->GetInt()) & 0xFF;
    else if (YVariant* oldFlags = Find(item, kFlags))
        point.flags = (uint32_t(oldFlags->GetInt()) & 0xFF) | 0x80;
    else if (YVariant* fixed = Find(item, kFixed))
        point.flags = (uint32_t(fixed->GetInt()) & 0xFF) | 0x0c;
    else
        point.flags = 0x0c;
    point.smoothingType = 0;
    if (YVariant* smoothing = Find(item, kSmoothingType))
        point.smoothingType = std::max(ReadChoice(*smoothing, kSmoothingNames, 2), 0);
    point.smoothX1 = std::clamp(ReadDouble(item, kSmoothX1, 0), 0.0, 1.0);
    // Uses the flags loaded above, so they have to be read before the sides.
    if (point.flags & YEnvelopePointFlags::kLockSides)
        point.smoothX2 = point.smoothX1;
    else
        point.smoothX2 = std::clamp(ReadDouble(item, kSmoothX2, 0), 0.0, 1.0);
}

// Without an item nothing is read or written. The update argument matters for reading only.
void YEnvelope::Store(YXMLStore& store, bool update) {
    if (!store.item) return;
    if (store.IsWriting())
        StoreWrite(store);
    else
        StoreRead(store, update);
}

void YEnvelope::StoreWrite(YXMLStore& store) {
    YScopedLock hold = YScopedLock::IfAny(lock, true, 0);
    YXMLItem& item = *store.item;
    if (!assignable) WriteByte(item, kAssignable, 0);

    // The line code carries two levels and nothing else, so one view option that is set, or ranges
    // that must be stored, forces the long form.
    const bool plainOptions = !(options & kStoreRanges) && !view.drawingMode && !view.snapToGridX &&
                              !view.snapToGridY && view.overrideUnitsX == 0 && view.overrideUnitsY == 0;
    if (plainOptions && points.Count() == 2) {
        const YEnvelopePoint& first = *points[0];
        const YEnvelopePoint& second = *points[1];
        constexpr uint32_t kFirstFlags =
            YEnvelopePointFlags::kProportional | YEnvelopePointFlags::kIntegralCurvature;
        const bool firstPlain = std::fabs(first.x - minX) < 1e-8 && std::fabs(first.cx) < kTiny &&
                                std::fabs(first.c) < kTiny && std::fabs(first.smoothX1) < kTiny &&
                                std::fabs(first.smoothX2) < kTiny && first.type == 1 &&
                                first.smoothingType == 0 && (first.flags & kFirstFlags) == kFirstFlags;
        const bool secondPlain = std::fabs(second.x - maxX) < 1e-8 && std::fabs(second.smoothX1) < kTiny &&
                                 std::fabs(second.smoothX2) < kTiny && second.smoothingType == 0 &&
                                 (second.flags & YEnvelopePointFlags::kProportional);
        const int32_t start = LineLevel(first.y, minY, maxY);
        const int32_t end = LineLevel(second.y, minY, maxY);
        if (firstPlain && secondPlain && start >= 0 && end >= 0) {
            // The start level takes the low two bits and the end level the next two. Middle to top
            // is 1 + 8 = 9, which reads back as 9 & 3 = 1 and 9 >> 2 = 2.
            const int32_t endCodes[] = {0, 4, 8}; // by level: bottom, middle, top
            WriteInt(item, kEnvPreset, start + endCodes[end]);
            return;
        }
    }
    if (view.drawingMode) WriteByte(item, kDrawingMode, 1);
    if (view.snapToGridX) WriteByte(item, kSnapToGridX, 1);
    if (view.snapToGridY) WriteByte(item, kSnapToGridY, 1);
    if (view.overrideUnitsX != 0) WriteInt(item, kOverrideUnitsX, view.overrideUnitsX);
    if (view.overrideUnitsY != 0) WriteInt(item, kOverrideUnitsY, view.overrideUnitsY);
    if (options & kStoreRanges) {
        if (std::fabs(minX) >= kTiny) WriteDouble(item, kMinX, minX);
        if (std::fabs(minY) >= kTiny) WriteDouble(item, kMinY, minY);
        if (std::fabs(maxX - 1) >= kTiny) WriteDouble(item, kMaxX, maxX);
        if (std::fabs(maxY - 1) >= kTiny) WriteDouble(item, kMaxY, maxY);
    }
    for (YEnvelopePoint* point : points) {
        YXMLItem& pointItem = item.AddSubItem(YString("Point"));
        YXMLStore pointStore = MakeSubStore(store, pointItem);
        StoreEnvelopePoint(pointStore, *point);
    }
}

// Replaces the present points altogether, from the line code if there is one and from the "Point"
// sub-items otherwise.
void YEnvelope::StoreRead(YXMLStore& store, bool update) {
    YScopedLock hold = YScopedLock::IfAny(lock, true, 1);
    YXMLItem& item = *store.item;
    YVariant* flag = Find(item, kAssignable);
    assignable = flag ? flag->GetBool() : true;

    if (YVariant* code = Find(item, kEnvPreset)) {
        const int32_t value = code->GetInt();
        RemoveAllPoints();
        BumpChangeCounter();
        // The levels refer to the present range: code 8 in a range from -1 to 1 makes a line from
        // -1 up to 1.
        SetLine(LevelOf(value & 3, minY, maxY), LevelOf((value >> 2) & 3, minY, maxY));
        view.drawingMode = view.snapToGridX = view.snapToGridY = false;
        view.overrideUnitsX = view.overrideUnitsY = 0;
    } else {
        flag = Find(item, kDrawingMode);
        view.drawingMode = flag && flag->GetBool();
        flag = Find(item, kSnapToGridX);
        view.snapToGridX = flag && flag->GetBool();
        flag = Find(item, kSnapToGridY);
        view.snapToGridY = flag && flag->GetBool();
        flag = Find(item, kOverrideUnitsX);
        view.overrideUnitsX = flag ? flag->GetInt() : 0;
        flag = Find(item, kOverrideUnitsY);
        view.overrideUnitsY = flag ? flag->GetInt() : 0;
        if (options & kStoreRanges) {
            // The fallbacks are 0 and 1, not the present bounds, because the writer leaves out
            // exactly those values.
            minX = ReadDouble(item, kMinX, 0);
            minY = ReadDouble(item, kMinY, 0);
            maxX = ReadDouble(item, kMaxX, 1);
            maxY = ReadDouble(item, kMaxY, 1);
            // Validate clamps to min first: an inverted range would put every point outside it.
            if (minX > maxX) std::swap(minX, maxX);
            if (minY > maxY) std::swap(minY, maxY);
        }

        RemoveAllPoints();
        YXMLSubItemIterator walk(item, YString("Point"));
        // Sub-items beyond the limit are ignored.
        while (walk.Next() && points.Count() < kMaxStoredPoints) {
            YXMLStore pointStore = MakeSubStore(store, *walk.Current());
            YEnvelopePoint point(0, 0);
            StoreEnvelopePoint(pointStore, point);
            // The added point is only a place in the list; the loaded one overwrites it whole,
            // flags and type included.
            AddPoint(0, 0) = point;
        }

        if (!(options & kStoreRanges) && IsPresetStore(store)) {
            // A preset drawn over other ranges is fitted into the present ones.
            const double savedMinX = ReadDouble(item, kMinX, minX), savedMaxX = ReadDouble(item, kMaxX, maxX);
            // A bound the preset does not name falls back to the present one, so an axis with
            // neither bound saved maps onto itself.
            const double savedMinY = ReadDouble(item, kMinY, minY), savedMaxY = ReadDouble(item, kMaxY, maxY);
            for (YEnvelopePoint* point : points) {
                point->x = Remap(point->x, savedMinX, savedMaxX, minX, maxX);
                point->y = Remap(point->y, savedMinY, savedMaxY, minY, maxY);
            }
        }
    }

    // Validating can make neighbours equal, and taking one out can change what validating makes of the
    // rest: repeat until both leave the points alone. Done once, a tree written from the loaded points
    // could load to fewer points; settled, a reload keeps every point (to the validation's 1e-10 nudges).
    constexpr uint32_t kEnds = YEnvelopePointFlags::kFixedX | YEnvelopePointFlags::kFixedY;
    bool erased = true;
    // Another pass runs only after one that erased something; the pass limit ends the loop
    // whatever validation does to the points.
    for (int32_t pass = 0; erased && pass <= kMaxStoredPoints; pass++) {
        if (update) Validate();
        erased = false;
        // Automated points are validated once and none is taken out, since erasing one would shift
        // the indices of those after it.
        if (options & kAutomatedPoints) break;
        for (int32_t i = 0; i + 1 < points.Count(); i++) {
            const YEnvelopePoint& point = *points[i];
            // The index stays put while neighbours match, so a run of three equal points shrinks
            // to its first, whose type and curvature survive. Points at one x with different y, a
            // vertical step, are both kept.
            while (i + 1 < points.Count()) {
                const YEnvelopePoint& next = *points[i + 1];
                if (!(std::fabs(point.x - next.x) < kTiny && std::fabs(point.y - next.y) < kTiny &&
                      (point.flags & kEnds) == (next.flags & kEnds)))
                    break;
                ErasePoint(i + 1);
                erased = true;
            }
        }
    }
    // Comes after the loop so that the cache is refreshed from the final list of points.
    if (update) RefreshCache();
    BumpChangeCounter();
}
