/*
 * Checks the modulation attached to a parameter: its default state, its index and value limits,
 * its stored XML form and the evaluation of its curves. A test builds a Sources list and a
 * Modulated fixture on it, changes the modulation through the fixture, and then compares it with
 * plain values or with text. Write and Read pass the modulation through an XML item, Render turns
 * that item into text, and Snapshot does the same for the object's state, so a round trip comes
 * down to comparing strings. Sources must outlive each Modulated built on it, because the fixture
 * keeps a reference to the list. Load problems are collected in the log of Sources, which several
 * tests count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YParameterModulation.h"
#include "parameters/YStore.h"

namespace YParameterModulationTestsDetail {

// "Env 1" is not the first source, so that a lookup of the default name and
// a fall-back to source 0 are told apart.
// A modulator known by its name only.
struct NamedModulator : YModulator {
    YString name;
    YString GetModulatorName() const override { return name; }
    double GetValue(YModulationContext&, YModulatorState*, YParameter&, int32_t, bool) override { return 0; }
    void RenderBlock(YModulationContext&, YModulatorState*, YParameter&, float* buffer, int32_t n) override {
        std::fill(buffer, buffer + n, 0.0f);
    }
};

// The position of a name is the source index the tests expect: "LFO 2" is 1, "Env 1" is 2 and
// "Follower 1" is 4. A change to the order or number of names breaks those expectations, and also
// the modulo 5 in FillEverySlot.
struct Sources : YModulatorList {
    std::vector<std::string> names{"LFO 1", "LFO 2", "Env 1", "Env 2", "Follower 1"};
    // Sized from names, so names has to stay declared above it: members are initialised in
    // declaration order. The braces hold a count here, since a number does not convert to a
    // NamedModulator.
    std::vector<NamedModulator> modulators{names.size()};
    std::vector<std::string> log;

    Sources() {
        for (size_t i = 0; i < names.size(); ++i) {
            modulators[i].name = YString::FromUtf8(names[i]);
            // The vector already has its final size, so the reference passed here is not
            // invalidated by a later reallocation.
            Add(modulators[i]);
        }
    }
    // Keeps the messages in the order they arrive, so a test can check both how many there were
    // and what one of them says.
    void LogLoadProblem(const YString& text) override { log.push_back(text.ToUtf8()); }
};

// Records the address of each registered parameter with its group name. Addresses let a test prove
// that the very same objects were registered, and in which order.
struct Table : YParameterRegistry {
    std::vector<std::pair<YAutomatable*, std::string>> entries;
    void AddParameter(YAutomatable& parameter, const YString& groupName) override {
        entries.emplace_back(&parameter, groupName.ToUtf8());
    }
};

// A stored target parameter 0..1 with a modulation over the sources.
struct Modulated {
    Sources& sources;
    // Declared before target, so it is destroyed after it and the owner pointer given to SetupReal
    // stays valid for the target's whole life.
    YParameterOwner owner;
    YRangedParameter target{YValueCell<double>(0), 0, 1, "{0.2}"};
    YParameterModulation* modulation = nullptr;

    // The name ends up in the names of the modulation's own parameters, in the stored item name
    // such as "MOD#Cutoff" and in load messages, so the expected texts of many tests depend on the
    // default "Cutoff".
    explicit Modulated(Sources& list, const char* name = "Cutoff") : sources(list) {
        YParameter::SetupReal(target, &owner, YString::FromUtf8(name), YString::FromUtf8(name), YString());
        // The modulation object exists only after this call, so the pointer below has to be
        // fetched afterwards. The setup comes first, which gives the target its name and owner by
        // the time the modulation is created.
        target.EnableModulation(sources);
        modulation = dynamic_cast<YParameterModulation*>(target.GetModulation());
    }
    YParameterModulation& operator*() const { return *modulation; }
    YParameterModulation* operator->() const { return modulation; }
};

YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::FromUtf8(name));
}

void SetText(YXMLItem& item, const char* name, const char* text) {
    YVariant value;
    value.SetText(YString::FromUtf8(text));
    item.SetAttribute(Key(name), value);
}

// Stores a real number, where SetText stores text even for digits. Tests use both, because a value
// may reach the reader in either type.
void SetReal(YXMLItem& item, const char* name, double number) {
    YVariant value;
    value.SetDouble(number);
    item.SetAttribute(Key(name), value);
}

// The item as name(attribute=value ...)[sub-items], reals in full precision.
std::string Render(const YXMLItem& item) {
    std::ostringstream out;
    out.precision(17);
    out << item.GetName().ToUtf8() << "(";
    // Attributes are printed in list order, not sorted, so a comparison with an expected text also
    // fixes the order in which they were written.
    for (YXMLAttribute* a = item.GetAttributes().GetFirst(); a; a = a->next) {
        out << (a == item.GetAttributes().GetFirst() ? "" : " ") << a->GetName().Text().ToUtf8() << "=";
        if (a->GetValue().GetType() == YVariant::kDouble)
            out << a->GetValue().GetDouble();
        else
            out << a->GetValue().GetString().ToUtf8();
    }
    out << ")";
    // An item without sub-items gets no brackets at all, so "settings()" means that neither an
    // attribute nor a sub-item was written.
    if (item.GetSubItemCount() > 0) {
        out << "[";
        for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext())
            out << (sub == item.GetFirstSubItem() ? "" : " ") << Render(*sub);
        out << "]";
    }
    return out.str();
}

std::string Points(const YEnvelope& curve) {
    std::ostringstream out;
    // With 17 digits two different doubles never print alike, so equal texts mean equal
    // coordinates. The price is that 0.3 appears as 0.29999999999999999 in expected texts.
    out.precision(17);
    for (int32_t i = 0; i < curve.GetPointCount(); ++i)
        out << "(" << curve.GetPoint(i).x << "," << curve.GetPoint(i).y << ")";
    return out.str();
}

// Every stored field of a curve's points.
std::string Shape(const YEnvelope& curve) {
    std::ostringstream out;
    out.precision(17);
    for (int32_t i = 0; i < curve.GetPointCount(); ++i) {
        const YEnvelopePoint& p = curve.GetPoint(i);
        // Only the low eight flag bits are compared; a difference in higher bits does not show up
        // in a Shape or in a Snapshot.
        out << "(" << p.x << "," << p.y << " type=" << p.type << " c=" << p.c << " cx=" << p.cx
            << " flags=" << (p.flags & 0xFF) << " smooth=" << p.smoothingType << "/" << p.smoothX1 << "/"
            << p.smoothX2 << ")";
    }
    return out.str();
}

// Adds a point where it belongs, as the curve editors do.
void AddPointInOrder(YEnvelope& curve, double x, double y) {
    curve.AddPoint(x, y);
    // The new point may lie between existing ones, for example x = 0.25 on the line from 0 to 1,
    // so the points are put in order before Update works on them.
    curve.Sort();
    curve.Update();
}

// A curve through every segment kind, some points smoothed.
void DrawEveryKind(YEnvelope& curve) {
    curve.RemoveAllPoints();
    for (int32_t type = 0; type < kEnvelopePointTypeCount; ++type) {
        // Values that XML text keeps exactly.
        YEnvelopePoint& point = curve.AddPoint(type / 16.0, type % 2 == 0 ? -0.5 + type / 16.0 : 0.75);
        point.type = type;
        point.c = type == 6 || type == 7 ? 0 : 0.3;
        point.cx = type == 3 ? -0.4 : 0;
        if (type == 5) point.smoothX1 = point.smoothX2 = 0.5;
    }
    // Closes the curve at x = 1, which gives the last segment kind an end point to run to.
    curve.AddPoint(1, 0.25);
    // Needed after the fields were written directly through the point reference, which the curve
    // cannot notice by itself.
    curve.Update();
}

// Every setting of the modulation, unused slots included.
std::string Snapshot(YParameterModulation& m) {
    // Value and current value are printed as a pair, "value/current", because reading has to set
    // both; a loader that set only the stored value would otherwise pass unnoticed.
    std::ostringstream out;
    out.precision(17);
    out << "enabled=" << m.IsEnabled() << " circular=" << m.IsCircular() << " domain=" << m.GetDomain()
        << " depth=" << m.Depth().GetValue() << "/" << m.Depth().GetCurrentValue()
        << " drift=" << m.AnalogDrift().GetValue() << "/" << m.AnalogDrift().GetCurrentValue()
        << " rows=" << m.GetRowCount() << " out=" << m.IsOutputTransformationEnabled()
        << Shape(m.OutputTransformation());
    // Runs over the fixed block size and not over the counts in use, so settings left behind in an
    // unused row or slot make two snapshots differ.
    for (int32_t r = 0; r < YParameterModulation::kRows; ++r) {
        out << "\n  row " << r << " count=" << m.GetSourceCount(r) << " upAndDown=" << m.Data().upAndDown[r];
        for (int32_t j = 0; j < YParameterModulation::kSlotsPerRow; ++j) {
            YModulationSourceSlot& s = m.Slot(r, j);
            out << "\n    src=" << s.GetSourceIndex() << " invert=" << s.IsInverted()
                << " op=" << s.GetOperation() << " amount=" << s.Amount().GetValue() << "/"
                << s.Amount().GetCurrentValue() << " curveOn=" << s.IsTransformationEnabled()
                << " curve=" << (s.GetTransformation() ? Shape(*s.GetTransformation()) : "none");
        }
    }
    return out.str();
}

void Write(YParameterModulation& m, YXMLItem& item) {
    // The same Store method writes and reads; the kWriting flag decides the direction. Write and
    // Read both pass kShortKeys, so they agree on the attribute names.
    YXMLStore store{YXMLStore::kWriting | YXMLStore::kShortKeys, &item};
    m.Store(store);
}

void Read(YParameterModulation& m, YXMLItem& item) {
    YXMLStore store{YXMLStore::kShortKeys, &item};
    m.Store(store);
}

// Every slot in use with a source, and settings in every field.
void FillEverySlot(YParameterModulation& m) {
    m.SetRowCount(4);
    for (int32_t r = 0; r < 4; ++r) {
        m.SetSourceCount(r, 4);
        m.Data().upAndDown[r] = r % 2 == 1;
        for (int32_t j = 0; j < 4; ++j) {
            YModulationSourceSlot& s = m.Slot(r, j);
            // Counts through the five sources and wraps: slot (1,0) gets 4 and slot (1,1) gets 5 %
            // 5 = 0. The operation below runs through its five values in the same way, with r + j
            // going from 0 to 6.
            s.SetSourceIndex((r * 4 + j) % 5);
            s.SetOperation((r + j) % 5);
            s.SetInverted(j % 2 == 1);
            // Only the first slot of a row has a range reaching below zero, so negative amounts go
            // there: -0.75, -0.5, -0.25 and 0 for the four rows. The others get 0.125 up to 0.75,
            // for slot (3,3). None equals the default of 1, so a lost amount is seen.
            s.Amount().SetValueAndCurrent(j == 0 ? -0.75 + 0.25 * r : 0.125 * (r + j));
        }
    }
}

TEST(YParameterModulationTests, CreationNamesAndSetsUpTheOwnParameters) {
    Sources sources;
    Modulated m(sources);
    const std::vector<YAutomatable*>& own = m.owner.GetOwnParameters();
    // The 19 are the target itself, depth, analog drift and 4 x 4 slot amounts. This has to be an
    // ASSERT, since the loop below indexes the expected names with the same counter.
    ASSERT_EQ(own.size(), 19u);
    std::vector<std::string> expected{"Cutoff", "Cutoff mod  - Depth", "Cutoff mod  - Analog drift"};
    for (const char* row : {"A", "B", "C", "D"})
        for (const char* slot : {"1", "2", "3", "4"})
            expected.push_back(std::string("Cutoff mod  - ") + row + slot);
    for (size_t i = 0; i < own.size(); ++i) {
        auto& parameter = dynamic_cast<YParameter&>(*own[i]);
        EXPECT_EQ(parameter.GetName().ToUtf8(), expected[i]) << i;
        // Entry 0 is the target parameter, which keeps its own options; the checks below hold only
        // for the parameters that the modulation adds.
        if (i == 0) continue;
        EXPECT_FALSE(parameter.HasOption(YParameterFlags::kStored)) << i;
        EXPECT_FALSE(parameter.HasOption(YParameterFlags::kAutomatable)) << i;
        EXPECT_FALSE(parameter.HasOption(YParameterFlags::kImmediate)) << i;
        EXPECT_TRUE(parameter.GetOptions2() & YParameterModulation::kOwnParameterOption2) << i;
        // Depth and drift have a short name of their own, and the sixteen slot amounts have an
        // empty one.
        EXPECT_EQ(parameter.GetShortName().ToUtf8(), i == 1 ? "Depth" : i == 2 ? "Analog" : "") << i;
    }
    EXPECT_EQ(own[1], &m->Depth());
    EXPECT_EQ(own[2], &m->AnalogDrift());
    EXPECT_EQ(m->Depth().GetUnprefixedName(), "Depth");
    EXPECT_EQ(m->AnalogDrift().GetUnprefixedName(), "Analog drift");
    EXPECT_TRUE(m->Depth().GetHelpText().ToUtf8().starts_with("<name>Depth</name> controls the overall"));
    EXPECT_TRUE(m->AnalogDrift().GetHelpText().ToUtf8().ends_with("will require additional CPU power."));
    EXPECT_TRUE(m.target.HasOption(YParameterFlags::kModulatable));
    EXPECT_EQ(m->Depth().GetTarget(), &m.target);
    EXPECT_EQ(m->Depth().GetOwningModulation(), m.modulation);
}

TEST(YParameterModulationTests, CreatedObjectChangesNothing) {
    Sources sources;
    Modulated m(sources);
    EXPECT_TRUE(m->IsEnabled());
    EXPECT_FALSE(m->IsCircular());
    EXPECT_EQ(m->GetDomain(), YParameterModulation::kDomainOff);
    EXPECT_EQ(m->GetRowCount(), 0);
    EXPECT_FALSE(m->IsOutputTransformationEnabled());

    YModulationDepthParameter& depth = m->Depth();
    EXPECT_EQ(depth.GetValue(), 0);
    EXPECT_EQ(depth.GetCurrentValue(), 0);
    EXPECT_EQ(depth.Member().GetMin(), -1);
    EXPECT_EQ(depth.Member().GetInc(), 0.0005);
    EXPECT_EQ(depth.Member().GetMaxInc(), 0.005);
    // The origin is a position within the range and not a value: 0.5 in a range from -1 to 1 is
    // the value 0.
    EXPECT_EQ(depth.Member().GetOrigin(), 0.5);
    EXPECT_EQ(m->AnalogDrift().GetValue(), 0);
    EXPECT_EQ(m->AnalogDrift().Member().GetInc(), 0.00025);

    for (int32_t r = 0; r < 4; ++r) {
        EXPECT_EQ(m->GetSourceCount(r), 0);
        for (int32_t j = 0; j < 4; ++j) {
            YModulationSourceSlot& s = m->Slot(r, j);
            const YModulationAmountValue& amount = s.Amount().Member();
            EXPECT_EQ(s.GetSourceIndex(), -1);
            EXPECT_EQ(s.Amount().GetValue(), 1);
            EXPECT_EQ(s.Amount().GetCurrentValue(), 1);
            EXPECT_EQ(amount.GetDefault(), 1);
            // The first slot of a row goes from -1 and the others from 0. The range is twice as
            // wide, so the increments are doubled too, and the origin moves from the lower end to
            // the middle.
            EXPECT_EQ(amount.GetMin(), j == 0 ? -1 : 0);
            EXPECT_EQ(amount.GetInc(), j == 0 ? 0.0005 : 0.00025);
            EXPECT_EQ(amount.GetMaxInc(), j == 0 ? 0.005 : 0.0025);
            EXPECT_EQ(amount.GetOrigin(), j == 0 ? 0.5 : 0);
            EXPECT_EQ(s.GetTransformation(), nullptr);
        }
    }
    YEnvelope& out = m->OutputTransformation();
    EXPECT_EQ(Points(out), "(0,0)(1,1)");
    EXPECT_EQ(out.GetMinY(), -1);
    // The output curve uses the lock of the modulation itself, whereas a slot's curve uses the
    // lock of its slot.
    EXPECT_EQ(out.GetLock(), &m->GetLock());
    EXPECT_DOUBLE_EQ(out.GetValueAt(0.3), 0.3);
}

TEST(YParameterModulationTests, EnablingTwiceKeepsTheFirstObject) {
    Sources sources;
    Modulated m(sources);
    // A value other than the default, so that a second object, or a reset of the first, would show
    // in the depth below.
    m->Depth().SetValueAndCurrent(0.5);
    m.target.EnableModulation(sources);
    EXPECT_EQ(m.target.GetModulation(), m.modulation);
    EXPECT_EQ(m->Depth().GetValue(), 0.5);
    // The count stays at 19, which shows that the second call did not add another set of
    // parameters to the owner.
    EXPECT_EQ(m.owner.GetOwnParameters().size(), 19u);
}

TEST(YParameterModulationTests, RegisteringAddsTheParameterAndItsModulationInOrder) {
    Sources sources;
    Modulated m(sources);
    Table table;
    m.target.RegisterWithModulation(table, YString("Filter"));
    ASSERT_EQ(table.entries.size(), 19u);
    for (size_t i = 0; i < table.entries.size(); ++i) {
        EXPECT_EQ(table.entries[i].first, m.owner.GetOwnParameters()[i]) << i;
        EXPECT_EQ(table.entries[i].second, "Filter") << i;
    }
    // Entries 0 to 2 are the target, depth and drift, so slot (r, j) is found at 3 + 4 * r + j:
    // slot (0,0) at 3 and slot (3,3) at 18.
    EXPECT_EQ(table.entries[3].first, &m->Slot(0, 0).Amount());
    EXPECT_EQ(table.entries[18].first, &m->Slot(3, 3).Amount());

    // Without EnableModulation there is no modulation to register, so the same call adds the
    // parameter alone.
    YRangedParameter plain(YValueCell<double>(0), 0, 1);
    Table other;
    plain.RegisterWithModulation(other, YString("Filter"));
    EXPECT_EQ(other.entries.size(), 1u);
}

TEST(YParameterModulationTests, SlotCurvesAreCreatedOnceAndResetRemovesThem) {
    Sources sources;
    Modulated m(sources);
    YModulationSourceSlot& s = m->Slot(1, 2);
    s.CreateTransformation();
    YEnvelope* curve = s.GetTransformation();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(Points(*curve), "(0,0)(1,1)");
    EXPECT_EQ(curve->GetMinY(), -1);
    EXPECT_EQ(curve->GetLock(), &s.GetLock());
    // A second call has to return without replacing the curve, since that would drop its points
    // and leave pointers such as curve dangling.
    s.CreateTransformation();
    EXPECT_EQ(s.GetTransformation(), curve);

    // Every setting is moved away from its default first; a field that Reset forgot would then
    // keep its value and fail below.
    s.SetSourceIndex(3);
    s.SetInverted(true);
    s.SetOperation(YModulationSourceSlot::kMax);
    s.SetTransformationEnabled(true);
    s.Amount().SetValueAndCurrent(0.25);
    s.Reset();
    EXPECT_EQ(s.GetSourceIndex(), -1);
    EXPECT_FALSE(s.IsInverted());
    EXPECT_EQ(s.GetOperation(), YModulationSourceSlot::kMul);
    EXPECT_EQ(s.Amount().GetValue(), 1);
    EXPECT_EQ(s.Amount().GetCurrentValue(), 1);
    EXPECT_FALSE(s.IsTransformationEnabled());
    EXPECT_EQ(s.GetTransformation(), nullptr);
}

TEST(YParameterModulationTests, IndexesOutsideTheBlockAreRefusedOrHeld) {
    Sources sources;
    Modulated m(sources);
    // Reading a slot outside the 4 x 4 block throws, because there is no object to return a
    // reference to. The setters further down do not throw: they hold or replace the value instead.
    for (auto [row, slot] : {std::pair{4, 0}, std::pair{0, 4}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_THROW(m->Slot(row, slot), YException) << row << " " << slot;
    // Counts are held to 0..4, so 9 becomes 4 and -2 becomes 0.
    m->SetRowCount(9);
    EXPECT_EQ(m->GetRowCount(), 4);
    m->SetRowCount(-2);
    EXPECT_EQ(m->GetRowCount(), 0);
    m->SetSourceCount(2, 5);
    EXPECT_EQ(m->GetSourceCount(2), 4);
    // Row 7 does not exist: setting its count has no effect, and asking for it gives 0 instead of
    // an exception.
    m->SetSourceCount(7, 1);
    EXPECT_EQ(m->GetSourceCount(7), 0);
    // An unknown operation or domain number is replaced by the first choice, kMul or kDomainOff,
    // and not by the nearest valid one.
    m->Slot(0, 0).SetOperation(9);
    EXPECT_EQ(m->Slot(0, 0).GetOperation(), YModulationSourceSlot::kMul);
    m->SetDomain(5);
    EXPECT_EQ(m->GetDomain(), YParameterModulation::kDomainOff);
}

TEST(YParameterModulationTests, CreatedStateLeavesNoTraceInTheParameterStore) {
    Sources sources;
    Modulated m(sources);
    YXMLItem settings(YString("settings"));
    YXMLStore store{YXMLStore::kWriting | YXMLStore::kShortKeys, &settings};
    m.target.StoreSettings(store, false);
    // A modulation in its created state writes no sub-item, so a parameter that was never
    // modulated adds nothing to the stored settings.
    EXPECT_EQ(Render(settings), "settings()");

    m->Depth().SetValueAndCurrent(0.5);
    m.target.StoreSettings(store, false);
    // Only what differs from the created state is written: the item holds Depth and no other
    // attribute or row.
    EXPECT_EQ(Render(settings), "settings()[MOD#Cutoff(Depth=0.5)]");

    // Created with the same default name, which is the one the sub-item "MOD#Cutoff" was written
    // under.
    Modulated copy(sources);
    YXMLStore reading{YXMLStore::kShortKeys, &settings};
    copy.target.StoreSettings(reading, false);
    EXPECT_EQ(copy->Depth().GetValue(), 0.5);
    EXPECT_EQ(copy->Depth().GetCurrentValue(), 0.5);
}

TEST(YParameterModulationTests, StoredFormOfRowsAndSlots) {
    Sources sources;
    Modulated m(sources);
    m->SetRowCount(2);
    m->SetSourceCount(0, 1);
    m->SetSourceCount(1, 1);
    m->Slot(0, 0).SetSourceIndex(2);
    m->Slot(1, 0).SetSourceIndex(4);
    m->Slot(1, 0).SetOperation(YModulationSourceSlot::kSub);
    m->Slot(1, 0).SetInverted(true);
    m->Slot(1, 0).Amount().SetValueAndCurrent(-0.5);
    YXMLItem item(YString("MOD#Cutoff"));
    Write(*m, item);
    // Default values are left out. Row 0 multiplies with amount 1 and so writes only its source,
    // while row 1 also writes x0, op0 and invert0. Sources are stored by name and not by index.
    EXPECT_EQ(Render(item), "MOD#Cutoff(Count=2)[R0(Count=1 src0=Env 1) "
                            "R1(Count=1 src0=Follower 1 x0=-0.5 op0=Sub invert0=1)]");

    m->SetEnabled(false);
    m->SetCircular(true);
    m->SetDomain(YParameterModulation::kDomainLinearFrequency);
    m->AnalogDrift().SetValueAndCurrent(0.25);
    // With no rows in use neither Count nor any row item is written, which leaves only the flags
    // and the output curve in the text below.
    m->SetRowCount(0);
    m->SetOutputTransformationEnabled(true);
    YXMLItem flags(YString("MOD#Cutoff"));
    Write(*m, flags);
    // The output curve is still the created line from (0,0) to (1,1); it is stored as a single
    // ENVPRESET attribute without point items.
    EXPECT_EQ(Render(flags), "MOD#Cutoff(Enabled=0 Circular=1 Domain=Linear frequency Analog=0.25 "
                             "TransformationEnabled=1)[Transformation(ENVPRESET=9)]");
}

TEST(YParameterModulationTests, EverySettingRoundTrips) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas capture nothing; it also lets
        // FillEverySlot stand in the table directly.
        void (*edit)(YParameterModulation&);
    };
    const Case cases[] = {
        {"created", [](YParameterModulation&) {}},
        {"disabled", [](YParameterModulation& m) { m.SetEnabled(false); }},
        {"circular", [](YParameterModulation& m) { m.SetCircular(true); }},
        {"frequency domain", [](YParameterModulation& m) { m.SetDomain(1); }},
        {"depth", [](YParameterModulation& m) { m.Depth().SetValueAndCurrent(0.5); }},
        {"negative depth", [](YParameterModulation& m) { m.Depth().SetValueAndCurrent(-1); }},
        {"drift", [](YParameterModulation& m) { m.AnalogDrift().SetValueAndCurrent(0.3); }},
        {"every slot", FillEverySlot},
        {"rows without slots", [](YParameterModulation& m) { m.SetRowCount(3); }},
        {"up and down",
         [](YParameterModulation& m) {
             m.SetRowCount(1);
             m.Data().upAndDown[0] = true;
         }},
        {"slot curve on",
         [](YParameterModulation& m) {
             m.SetRowCount(1);
             m.SetSourceCount(0, 2);
             m.Slot(0, 0).SetSourceIndex(0);
             m.Slot(0, 1).SetSourceIndex(4);
             m.Slot(0, 1).CreateTransformation();
             AddPointInOrder(*m.Slot(0, 1).GetTransformation(), 0.25, -0.5);
             m.Slot(0, 1).SetTransformationEnabled(true);
         }},
        {"slot curve off alone",
         [](YParameterModulation& m) {
             m.SetRowCount(2);
             m.SetSourceCount(1, 1);
             m.Slot(1, 0).SetSourceIndex(3);
             // The curve exists but stays switched off. It has to survive the round trip as a
             // curve that is off, which Snapshot tells apart from "none".
             m.Slot(1, 0).CreateTransformation();
         }},
        {"slot curves on and off in one row",
         [](YParameterModulation& m) {
             m.SetRowCount(1);
             m.SetSourceCount(0, 3);
             for (int32_t j = 0; j < 3; ++j) {
                 m.Slot(0, j).SetSourceIndex(j);
                 m.Slot(0, j).CreateTransformation();
             }
             // Only the middle of three curves is on, so a flag kept per row instead of per slot
             // would come back wrong for its neighbours.
             m.Slot(0, 1).SetTransformationEnabled(true);
             m.Slot(0, 2).GetTransformation()->SetLine(1, -1);
         }},
        {"output curve",
         [](YParameterModulation& m) {
             m.SetOutputTransformationEnabled(true);
             m.OutputTransformation().RemoveAllPoints();
             m.OutputTransformation().AddPoint(0, -1);
             m.OutputTransformation().AddPoint(0.5, 0.25);
             m.OutputTransformation().AddPoint(1, 1);
             m.OutputTransformation().Update();
         }},
        {"curves of every segment kind",
         [](YParameterModulation& m) {
             m.SetRowCount(1);
             m.SetSourceCount(0, 1);
             m.Slot(0, 0).SetSourceIndex(1);
             m.Slot(0, 0).CreateTransformation();
             m.Slot(0, 0).SetTransformationEnabled(true);
             DrawEveryKind(*m.Slot(0, 0).GetTransformation());
             m.SetOutputTransformationEnabled(true);
             DrawEveryKind(m.OutputTransformation());
             // Adds a flag to one point of the output curve, so that the point flags are seen to
             // be stored along with the coordinates and shapes.
             m.OutputTransformation().GetPoint(2).flags |= YEnvelopePointFlags::kLocked;
         }},
        {"output line", [](YParameterModulation& m) { m.SetOutputTransformationEnabled(true); }},
    };
    for (const Case& c : cases) {
        Sources sources;
        Modulated original(sources), copy(sources);
        c.edit(*original);
        YXMLItem written(YString("MOD#Cutoff"));
        Write(*original, written);
        Read(*copy, written);
        // Compares the object states and not just the stored texts, so a setting that is never
        // written at all is found as well. The check of the second writing below then shows that
        // reading and writing again is stable.
        EXPECT_EQ(Snapshot(*copy), Snapshot(*original)) << c.name;
        YXMLItem again(YString("MOD#Cutoff"));
        Write(*copy, again);
        EXPECT_EQ(Render(again), Render(written)) << c.name;
        EXPECT_TRUE(sources.log.empty()) << c.name;

        // Also through the saved bytes: compressed YBX and XML text.
        for (bool text : {false, true}) {
            YMemoryStream bytes;
            if (text)
                YXMLDocument::WriteXMLText(written, bytes, false, true);
            else
                YXMLDocument::Save(written, bytes, true);
            // Writing leaves the position at the end of the stream, so it is set back to the start
            // before loading. The same Load call takes both the compressed and the text form.
            bytes.Seek(0, 0);
            YXMLItem loaded;
            YXMLDocument::Load(loaded, bytes);
            Modulated fromBytes(sources);
            Read(*fromBytes, loaded);
            EXPECT_EQ(Snapshot(*fromBytes), Snapshot(*original)) << c.name << (text ? " as text" : " as YBX");
        }
    }
}

TEST(YParameterModulationTests, ReadingResetsEverythingThatIsNotStored) {
    Sources sources;
    Modulated m(sources);
    // Starts from an object full of settings, so whatever Read fails to reset remains visible in
    // the snapshot.
    FillEverySlot(*m);
    m->Slot(2, 3).CreateTransformation();
    m->SetCircular(true);
    m->SetOutputTransformationEnabled(true);
    m->OutputTransformation().SetLine(1, 1);
    YXMLItem item(YString("MOD#Cutoff"));
    YXMLItem& row = item.AddSubItem(YString("R0"));
    SetText(row, "Count", "2");
    SetText(item, "Count", "1");
    Read(*m, item);

    Sources fresh;
    Modulated expected(fresh);
    // One row with two slots is all the item describes. Everything else, including the curve of
    // slot (2,3), the circular flag and the output curve, has to be back in its created state.
    expected->SetRowCount(1);
    expected->SetSourceCount(0, 2);
    // Absent source names look up "Env 1".
    expected->Slot(0, 0).SetSourceIndex(2);
    expected->Slot(0, 1).SetSourceIndex(2);
    EXPECT_EQ(Snapshot(*m), Snapshot(*expected));
}

TEST(YParameterModulationTests, TextsAreReadWithoutRegardToCase) {
    struct Case {
        const char* op;
        int32_t operation;
        const char* domain;
        int32_t domainIndex;
    };
    // Unknown or empty texts give entry 0, as "Div" does for the operation. The whole text has to
    // match: "Lin" is not taken as a beginning of "Linear frequency" and leaves the domain off.
    for (const Case& c :
         {Case{"add", 1, "linear FREQUENCY", 1}, Case{"Div", 0, "Lin", 0}, Case{"MAX", 3, "off", 0},
          Case{"min", 4, "", 0}, Case{"", 0, "Linear frequency", 1}}) {
        Sources sources;
        Modulated m(sources);
        YXMLItem item(YString("MOD#Cutoff"));
        SetText(item, "Count", "1");
        SetText(item, "Domain", c.domain);
        YXMLItem& row = item.AddSubItem(YString("R0"));
        SetText(row, "Count", "1");
        SetText(row, "src0", "LFO 2");
        SetText(row, "op0", c.op);
        Read(*m, item);
        EXPECT_EQ(m->Slot(0, 0).GetOperation(), c.operation) << c.op;
        EXPECT_EQ(m->GetDomain(), c.domainIndex) << c.domain;
        EXPECT_EQ(m->Slot(0, 0).GetSourceIndex(), 1);
    }
}

TEST(YParameterModulationTests, ASourceThatIsNotFoundBecomesNoSource) {
    Sources sources;
    Modulated m(sources);
    YXMLItem item(YString("MOD#Cutoff"));
    SetText(item, "Count", "1");
    YXMLItem& row = item.AddSubItem(YString("R0"));
    SetText(row, "Count", "3");
    // Three cases side by side: a name that is unknown, a name that is present but empty, and in
    // slot 2 no attribute at all. Only the missing attribute falls back to the default name.
    SetText(row, "src0", "Env 9");
    SetText(row, "src1", "");
    Read(*m, item);
    EXPECT_EQ(m->Slot(0, 0).GetSourceIndex(), -1);
    EXPECT_EQ(m->Slot(0, 1).GetSourceIndex(), -1);
    EXPECT_EQ(m->Slot(0, 2).GetSourceIndex(), 2); // absent: "Env 1"
    // The empty name is logged like the unknown one, while the default taken for the missing
    // attribute is not.
    ASSERT_EQ(sources.log.size(), 2u);
    // Slots are named for the user by row letter and a number from 1, so row 0, slot 0 reads as
    // A1.
    EXPECT_EQ(sources.log[0], "Modulation of \"Cutoff\": the source \"Env 9\" of slot A1 was not found.");

    // Written back as an empty name, which reads as no source again.
    YXMLItem again(YString("MOD#Cutoff"));
    Write(*m, again);
    EXPECT_EQ(Render(again), "MOD#Cutoff(Count=1)[R0(Count=3 src0= src1= src2=Env 1)]");
}

TEST(YParameterModulationTests, HostileCountsStayInsideTheBlock) {
    struct Case {
        const char* rows;
        const char* slots;
        int32_t rowCount, sourceCount;
        size_t logged;
    };
    // One message is logged for each count out of range. "2147483647" rows with "9" slots give one
    // for the rows and one for each of the four rows kept, so 5. "-1" leaves no row whose count
    // could be checked, so 1. Text that is not a whole number is no range error: "abc" reads as 0
    // and "1e9" as 1, both without a message.
    for (const Case& c : {Case{"5", "2", 4, 2, 1}, Case{"-1", "2", 0, 0, 1}, Case{"2147483647", "9", 4, 4, 5},
                          Case{"1", "-7", 1, 0, 1}, Case{"abc", "3", 0, 0, 0},
                          Case{"4", "4294967295", 4, 0, 4}, Case{"1", "1e9", 1, 1, 0}}) {
        Sources sources;
        Modulated m(sources);
        // Old settings in all sixteen slots show whether slots beyond the accepted counts are
        // really reset and not just left unused.
        FillEverySlot(*m);
        YXMLItem item(YString("MOD#Cutoff"));
        SetText(item, "Count", c.rows);
        // Row items beyond the block are ignored.
        for (int r = 0; r < 9; ++r) {
            YXMLItem& row = item.AddSubItem(YString("R").Append(YString::FromInteger(r)));
            SetText(row, "Count", c.slots);
            // Each row also offers slots 4 to 8, which have no place in the block, so a reader
            // that followed the stored count of 9 would run past it.
            for (int j = 0; j < 9; ++j) {
                const std::string n = std::to_string(j);
                SetText(row, ("src" + n).c_str(), "LFO 2");
                SetText(row, ("op" + n).c_str(), "Max");
                SetReal(row, ("x" + n).c_str(), 0.5);
            }
        }
        Read(*m, item);
        EXPECT_EQ(m->GetRowCount(), c.rowCount) << c.rows << " " << c.slots;
        EXPECT_EQ(sources.log.size(), c.logged) << c.rows << " " << c.slots;
        for (int32_t r = 0; r < 4; ++r) {
            // The number of slots that should hold the stored values; the remaining ones must be
            // back to no source, operation 0 and amount 1.
            const int32_t used = r < c.rowCount ? c.sourceCount : 0;
            EXPECT_EQ(m->GetSourceCount(r), used) << c.rows << " " << c.slots << " row " << r;
            for (int32_t j = 0; j < 4; ++j) {
                YModulationSourceSlot& s = m->Slot(r, j);
                EXPECT_EQ(s.GetSourceIndex(), j < used ? 1 : -1) << c.rows << " " << r << " " << j;
                EXPECT_EQ(s.GetOperation(), j < used ? 3 : 0) << c.rows << " " << r << " " << j;
                EXPECT_EQ(s.Amount().GetValue(), j < used ? 0.5 : 1) << c.rows << " " << r << " " << j;
            }
        }
    }
}

TEST(YParameterModulationTests, StoredValuesAreClampedIntoTheirRanges) {
    Sources sources;
    Modulated m(sources);
    YXMLItem item(YString("MOD#Cutoff"));
    SetReal(item, "Depth", 7);
    SetText(item, "Analog", "-3");
    SetText(item, "Count", "1");
    YXMLItem& row = item.AddSubItem(YString("R0"));
    SetText(row, "Count", "2");
    // The same stored -5 ends at -1 in the first slot and at 0 in the second, because each amount
    // is clamped to its own range.
    SetReal(row, "x0", -5);
    SetReal(row, "x1", -5);
    Read(*m, item);
    EXPECT_EQ(m->Depth().GetValue(), 1);
    EXPECT_EQ(m->Depth().GetCurrentValue(), 1);
    EXPECT_EQ(m->AnalogDrift().GetValue(), 0);
    EXPECT_EQ(m->Slot(0, 0).Amount().GetValue(), -1);
    EXPECT_EQ(m->Slot(0, 1).Amount().GetValue(), 0);
    EXPECT_EQ(m->Slot(0, 1).Amount().GetCurrentValue(), 0);
}

TEST(YParameterModulationTests, SlotCurveFlagsOfTheOlderFormAndOfOurs) {
    Sources sources;
    Modulated m(sources);
    m->SetRowCount(1);
    m->SetSourceCount(0, 2);
    m->Slot(0, 0).CreateTransformation();
    m->Slot(0, 1).CreateTransformation();
    m->Slot(0, 1).SetTransformationEnabled(true);
    YXMLItem item(YString("MOD#Cutoff"));
    Write(*m, item);
    // A curve that is off writes a flag with its slot number, Enabled0=0, and a curve that is on
    // relies on the row's Enabled=1. That way a row with mixed flags can be stored, and the row's
    // flag keeps its meaning for slots without a flag of their own.
    EXPECT_EQ(Render(item), "MOD#Cutoff(Count=1)[R0(Count=2 src0= Enabled0=0 src1= Enabled=1)"
                            "[Transformation0(ENVPRESET=9) Transformation1(ENVPRESET=9)]]");

    // The older form has only the row's flag: every curve of the row takes it.
    YXMLItem& row = *item.FindSubItem(YString("R0"));
    // Without its own flag slot 0 falls back to Enabled=1 of the row, so its curve is switched on
    // although it was written as off.
    row.RemoveAttribute(Key("Enabled0"));
    Modulated older(sources);
    Read(*older, item);
    EXPECT_TRUE(older->Slot(0, 0).IsTransformationEnabled());
    EXPECT_TRUE(older->Slot(0, 1).IsTransformationEnabled());

    // A slot without a curve item loses its curve and its flag.
    row.SubItems().GetFirst()->Delete();
    // Reads into the same object on purpose: slot 0 still has the curve from the previous reading,
    // which must now be removed.
    Read(*older, item);
    EXPECT_EQ(older->Slot(0, 0).GetTransformation(), nullptr);
    EXPECT_FALSE(older->Slot(0, 0).IsTransformationEnabled());
    ASSERT_NE(older->Slot(0, 1).GetTransformation(), nullptr);
}

TEST(YParameterModulationTests, OutputCurveReadsAsTheLineWhenEmptyOrOff) {
    Sources sources;
    Modulated m(sources);
    YXMLItem item(YString("MOD#Cutoff"));
    SetText(item, "TransformationEnabled", "1");
    item.AddSubItem(YString("Transformation"));
    // A line that differs from the default, so the check fails if reading leaves the previous
    // points in place.
    m->OutputTransformation().SetLine(1, 1);
    Read(*m, item);
    EXPECT_TRUE(m->IsOutputTransformationEnabled());
    // An output curve without stored points becomes the line from (0,0) to (1,1). A slot curve
    // differs here: it stays without points, as the "no points" case of the older curves shows.
    EXPECT_EQ(Points(m->OutputTransformation()), "(0,0)(1,1)");

    YXMLItem off(YString("MOD#Cutoff"));
    YXMLItem& curve = off.AddSubItem(YString("Transformation"));
    // The flag is missing in this item, so the curve counts as off and its stored point is ignored
    // in favour of the line.
    SetReal(curve.AddSubItem(YString("Point")), "y", 1);
    m->OutputTransformation().SetLine(1, 1);
    Read(*m, off);
    EXPECT_FALSE(m->IsOutputTransformationEnabled());
    EXPECT_EQ(Points(m->OutputTransformation()), "(0,0)(1,1)");
}

TEST(YParameterModulationTests, StoredCurvePointsAreHeldToTheRanges) {
    Sources sources;
    Modulated m(sources);
    YXMLItem item(YString("MOD#Cutoff"));
    SetText(item, "TransformationEnabled", "1");
    YXMLItem& curve = item.AddSubItem(YString("Transformation"));
    struct Point {
        double x, y;
    };
    for (const Point& p : {Point{0.75, 3}, Point{-2, -0.5}, Point{NAN, NAN}}) {
        YXMLItem& point = curve.AddSubItem(YString("Point"));
        SetReal(point, "x", p.x);
        SetReal(point, "y", p.y);
    }
    Read(*m, item);
    // Clamping gives (0.75,1) and (0,-0.5), and the NaN point becomes (0,0). The points are then
    // sorted by x, and the two at x = 0 keep the order in which they were stored.
    EXPECT_EQ(Points(m->OutputTransformation()), "(0,-0.5)(0,0)(0.75,1)");
}

// The older form of a curve: points with only "x" and "y", evaluated as
// straight segments and held at the ends. It loads to the same points and
// evaluates as before, one value at a time and by blocks.
TEST(YParameterModulationTests, OlderCurvesLoadAndEvaluateAsBefore) {
    struct Point {
        double x, y;
    };
    struct Case {
        const char* name;
        std::vector<Point> stored;
        const char* points;
    };
    // Points that fall on the same x after clamping stay in stored order. In the second case (2,7)
    // becomes (1,1) and stands behind (1,-1), so the curve ends at 1.
    const Case cases[] = {
        {"ordered", {{0, 0}, {0.5, 1}, {1, -1}}, "(0,0)(0.5,1)(1,-1)"},
        {"unordered, outside the ranges", {{1, -1}, {0, 0}, {0.5, 1}, {2, 7}}, "(0,0)(0.5,1)(1,-1)(1,1)"},
        {"inner points", {{0.25, 0.5}, {0.75, -0.5}}, "(0.25,0.5)(0.75,-0.5)"},
        {"a step", {{0, -1}, {0.5, -1}, {0.5, 1}, {1, 1}}, "(0,-1)(0.5,-1)(0.5,1)(1,1)"},
        {"one point", {{0.3, 0.4}}, "(0.29999999999999999,0.40000000000000002)"},
        {"no points", {}, ""},
    };
    // What the older curve gave at x: the straight segment through x, after
    // a step its upper side, the end values beyond the ends, 0 without points.
    auto older = [](const std::vector<Point>& points, double x) {
        std::vector<Point> sorted;
        for (Point p : points) sorted.push_back({std::clamp(p.x, 0.0, 1.0), std::clamp(p.y, -1.0, 1.0)});
        // The sort has to be stable: the two points of a step share their x, and swapping them
        // would turn the step around.
        std::stable_sort(sorted.begin(), sorted.end(), [](Point a, Point b) { return a.x < b.x; });
        if (sorted.empty()) return 0.0;
        if (!(x > sorted.front().x)) return sorted.front().y;
        // Returning here also guards the search below. From here on x is less than the last
        // point's x, so the loop stops before the end of the vector.
        if (x >= sorted.back().x) return sorted.back().y;
        size_t b = 0;
        while (sorted[b].x <= x) ++b;
        const Point& l = sorted[b - 1];
        const Point& r = sorted[b];
        // The search leaves l.x <= x < r.x, so the divisor is never zero, not even next to a step.
        // For the "ordered" case at 0.75 this gives 1 + (-1 - 1) * 0.25 / 0.5 = 0.
        return l.y + (r.y - l.y) * (x - l.x) / (r.x - l.x);
    };
    // Includes values below 0 and above 1 to test the holding at the ends, and 0.5, which lies
    // exactly on the step.
    const std::vector<float> xs{-1.0f, 0.0f, 0.1f, 0.25f, 0.3f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f, 2.0f};
    for (const Case& c : cases) {
        Sources sources;
        Modulated m(sources);
        YXMLItem item(YString("MOD#Cutoff"));
        SetText(item, "Count", "1");
        YXMLItem& row = item.AddSubItem(YString("R0"));
        SetText(row, "Count", "1");
        SetText(row, "Enabled", "1");
        YXMLItem& curve = row.AddSubItem(YString("Transformation0"));
        for (const Point& p : c.stored) {
            YXMLItem& point = curve.AddSubItem(YString("Point"));
            SetReal(point, "x", p.x);
            SetReal(point, "y", p.y);
        }
        Read(*m, item);
        YModulationSourceSlot& slot = m->Slot(0, 0);
        ASSERT_NE(slot.GetTransformation(), nullptr) << c.name;
        EXPECT_EQ(Points(*slot.GetTransformation()), c.points) << c.name;
        // TransformBlock gets the same buffer as input and output, so it works on a copy and xs
        // remains usable for the comparison.
        std::vector<float> block = xs;
        slot.TransformBlock(block.data(), block.data(), int32_t(block.size()));
        for (size_t i = 0; i < xs.size(); ++i) {
            const double expected = older(c.stored, xs[i]);
            EXPECT_NEAR(slot.TransformValue(xs[i]), expected, 1e-12) << c.name << " at " << xs[i];
            // The block holds floats, so its tolerance is far wider than that of the single value,
            // which is compared as a double.
            EXPECT_NEAR(block[i], expected, 1e-6) << c.name << " block at " << xs[i];
        }
    }
}

// Slot and output curves evaluate every segment kind as the envelope does,
// and follow an edit of their points.
TEST(YParameterModulationTests, CurvesEvaluateEverySegmentKindAndFollowEdits) {
    Sources sources;
    Modulated m(sources);
    YModulationSourceSlot& slot = m->Slot(0, 0);
    slot.CreateTransformation();
    slot.SetTransformationEnabled(true);
    YEnvelope& curve = *slot.GetTransformation();
    // Covers 0 to 1 in steps of 0.01, and here input and output are separate buffers, unlike in
    // the test of the older curves.
    std::vector<float> xs(101), block(101);
    for (size_t i = 0; i < xs.size(); ++i) xs[i] = float(i) / 100.0f;
    for (int32_t edit = 0; edit < 2; ++edit) {
        {
            // The curve shares this lock with its slot, so holding it keeps the slot from using
            // half-drawn points. The inner scope releases it before the curve is evaluated.
            YScopedLock hold(slot.GetLock());
            DrawEveryKind(curve);
            if (edit == 1) {
                // The second round draws the same curve again and then changes one height and one
                // curvature, so results kept from the first round would no longer match.
                curve.GetPoint(4).y = -1;
                curve.GetPoint(8).c = -0.7;
                curve.Update();
            }
        }
        if (edit == 0) slot.PrepareTransformation(); // the second edit is found by its counter
        slot.TransformBlock(block.data(), xs.data(), int32_t(xs.size()));
        for (size_t i = 0; i < xs.size(); ++i) {
            // The envelope itself gives the expected value, so this checks that the slot agrees
            // with it and not that the envelope's own shapes are right.
            const double expected = curve.GetValueAt(xs[i]);
            EXPECT_NEAR(slot.TransformValue(xs[i]), expected, 1e-9) << edit << " at " << xs[i];
            EXPECT_NEAR(block[i], expected, 1e-5) << edit << " block at " << xs[i];
        }
    }
}

} // namespace YParameterModulationTestsDetail
