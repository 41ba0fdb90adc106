/*
 * Connects a multiparameter to one host parameter: it finds the target by name, turns an incoming
 * value into a target position through a shape, an expression and a range, and stores itself as
 * XML. The target is kept as an index into the owner's host table and checked again at each use.
 * The compiled expression is shared state guarded by expressionLock, while the shape is created on
 * first demand and published through an atomic pointer. Reading resolves the target first and
 * compiles the expression last, when its text and flag are in place.
 */
#include "plugin/midi/YParameterLink.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/midi/YExclusiveHold.h"
#include "plugin/midi/YValueStore.h"
#include "runtime/YEvent.h"

namespace {

bool IsLetter(char16_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

// Letters and digits continue a name in the expression language.
bool ContinuesName(char16_t c) noexcept {
    return IsLetter(c) || IsDigit(c);
}

double Clamp01(double v) noexcept {
    return std::max(0.0, std::min(1.0, v));
}

YHashedString Key(const char* name) noexcept {
    return YHashedString(name);
}

// GetAttribute() refers to the attribute HasAttribute has just found, so the two calls belong
// together.
bool ReadBool(YXMLItem& item, const char* name, bool defaultValue) {
    return item.HasAttribute(Key(name)) ? item.GetAttribute().GetBool() : defaultValue;
}

void WriteBool(YXMLItem& item, const char* name, bool on) {
    YVariant value;
    value.SetInt8(on ? 1 : 0);
    item.SetAttribute(Key(name), value);
}

void WriteText(YXMLItem& item, const char* name, const YString& text) {
    YVariant value;
    value.SetText(text);
    item.SetAttribute(Key(name), value);
}

} // namespace

// The base takes the address of the target index before the body below gives it a value.
YParameterLink::YParameterLink(YAudioPlugin* ownerPlugin)
    : YParameterLinkBase(ownerPlugin ? &ownerPlugin->GetHostTable() : nullptr, &target.targetIndex),
      owner(ownerPlugin) {
    target.targetIndex = 0;
    target.inUse = true;
}

// Starts as a straight line with its evaluator ready, so a shape can be evaluated from the moment
// it is published.
YParameterLink::Shape::Shape() {
    curve.SetLine(0, 1);
    evaluator.Prepare(curve, true, true);
}

YParameterLink::~YParameterLink() {
    expression.reset();
}

// --- Fields ---

double YParameterLink::GetValue() const noexcept {
    return const_cast<YParameterLink*>(this)->GetValueParameter().GetValue();
}

double YParameterLink::GetMaxValue() const noexcept {
    return const_cast<YParameterLink*>(this)->GetMaxValueParameter().GetValue();
}

double YParameterLink::GetRange() const noexcept {
    return const_cast<YParameterLink*>(this)->GetRangeParameter().GetValue();
}

namespace {

// Sets the parameter's own value and its current value together, so that the two do not differ
// after a direct change. 1.4 is stored as 1.
void SetBothClamped(YRangedParameter& parameter, double v) {
    v = std::max(0.0, std::min(1.0, v));
    parameter.Member().SetValue(v);
    parameter.SetCurrentValue(v);
}

} // namespace

void YParameterLink::SetValue(double v) {
    SetBothClamped(GetValueParameter(), v);
}

void YParameterLink::SetMaxValue(double v) {
    SetBothClamped(GetMaxValueParameter(), v);
}

void YParameterLink::SetRange(double v) {
    SetBothClamped(GetRangeParameter(), v);
}

// Creates the shape on first use. The pointer is published after construction with release order,
// so a thread that sees it in ApplyShape also sees the prepared evaluator. After changing the
// curve, call PrepareShape, as the evaluator is built from it.
YEnvelope& YParameterLink::GetShape() {
    if (!shapeStore) {
        shapeStore = std::make_unique<Shape>();
        shape.store(shapeStore.get(), std::memory_order_release);
    }
    return shapeStore->curve;
}

void YParameterLink::PrepareShape() {
    if (shapeStore) shapeStore->evaluator.Prepare(shapeStore->curve, true, true);
}

// --- Target ---

bool YParameterLink::ResolveTarget() {
    // False means just that there is no name. A name that is not found, or a link without an
    // owner, still gives true with a negative index, so the caller goes on loading the other
    // fields and GetTarget returns null.
    if (target.targetName.IsEmpty()) {
        target.inUse = false;
        target.targetIndex = 0;
        return false;
    }
    if (!owner) {
        target.targetIndex = -1;
        return true;
    }
    YString current;
    target.targetIndex = owner->GetHostTable().FindReplacementParameter(target.targetName, &current);
    // Found under a former name: the next save writes today's name.
    if (target.targetIndex >= 0 && !current.IsEmpty()) target.targetName = current;
    // Prepares the target as soon as it is found, ahead of the values SetTarget will write to it.
    if (YAutomatable* parameter = GetTarget()) parameter->PrepareForAudioThreadWrites();
    return true;
}

// Checks the index against the table's present count on each call, so an index left over from a
// longer table gives null and not a wrong access.
YAutomatable* YParameterLink::GetTarget() const noexcept {
    if (!owner) return nullptr;
    const YHostParameterTable& table = owner->GetHostTable();
    const int32_t index = target.targetIndex;
    if (index < 0 || index >= table.GetParameterCount()) return nullptr;
    return table.GetParameter(index);
}

void YParameterLink::SetTarget(double x) {
    YAutomatable* parameter = GetTarget();
    if (!parameter) return;
    // The target is looked up again after the check, and the value is written only if the link
    // still points at the same parameter.
    if (parameter->SetNormalizedChecked(x) && GetTarget() == parameter) parameter->SetNormalized(x);
}

// --- Stages ---

double YParameterLink::ApplyShape(double v) noexcept {
    // Pairs with the release store in GetShape. A disabled or never created shape passes the value
    // through.
    Shape* made = shape.load(std::memory_order_acquire);
    return shapeEnabled && made ? made->evaluator.GetValue(v) : v;
}

double YParameterLink::EvaluateExpression(double v) noexcept {
    if (!expressionEnabled) return v;
    // Evaluating writes x into the shared expression, and compiling replaces its tree, so both
    // need the lock. If it is not obtained, the value passes through unchanged for this call.
    YExclusiveHold hold(expressionLock);
    if (!hold.Holds()) return v;
    return EvaluateExpressionLocked(v);
}

// The caller must hold expressionLock. The tree reads x through the variable bound in Compile, so
// it has to be set before evaluating.
double YParameterLink::EvaluateExpressionLocked(double v) noexcept {
    if (!expressionEnabled || !HasLiveExpression()) return v;
    expression->x = v;
    const double result = expression->tree->Evaluate(expression->context);
    // 1/0 or log(0) must never reach a target.
    return std::isfinite(result) ? result : 0.0;
}

// Takes d from -1 to 1, with u as the same position from 0 to 1. Inversion is this link's own
// setting even when value, maximum and range come from the first link.
double YParameterLink::MapRange(double d, const YParameterLink* first) const noexcept {
    if (invert) d = -d;
    const double u = d / 2 + 0.5;
    const YParameterLink& source = (useFirstRange && first) ? *first : *this;
    const double lo = source.GetValue();
    const double hi = source.GetMaxValue();
    const double range = source.GetRange();
    double result;
    switch (YLinkRangeMode(source.fullRange)) {
    // Shrinks the swing equally on both sides until it fits: at 0.3 with range 1 it is 0.3, so the
    // result runs from 0 to 0.6.
    case YLinkRangeMode::AroundValueFit:
        result = lo + d * std::min(std::min(1 - lo, lo), range / 2);
        break;
    // Keeps the full swing and moves the centre instead: at 0.9 with range 0.6 the centre becomes
    // 0.7 and the result runs from 0.4 to 1.
    case YLinkRangeMode::AroundValueShift: {
        const double centre = std::max(std::min(lo, 1 - range / 2), range / 2);
        result = centre + d * range / 2;
        break;
    }
    // At 0.7 with range 0.5 there is room for 0.3 above, so the result runs from 0.7 to 1.
    case YLinkRangeMode::AboveValue:
        result = lo + u * std::min(range, 1 - lo);
        break;
    // Runs downwards as u grows: at 0.2 with range 0.5 it goes from 0.2 to 0.
    case YLinkRangeMode::BelowValue:
        result = lo - u * std::min(range, lo);
        break;
    // The maximum may lie below the value, which reverses the direction: from 0.8 to 0.2, the
    // middle is 0.5.
    case YLinkRangeMode::ValueToMaxValue:
        result = lo + u * (hi - lo);
        break;
    // The mode is read from XML as a plain number, so one without a case here holds the target at
    // the value.
    default:
        result = lo;
        break;
    }
    return Clamp01(result);
}

// --- Expression ---

void YParameterLink::CompileExpression(bool lockHeld) {
    // With lockHeld the caller owns the lock and keeps it; otherwise it is taken here and the
    // guard below releases it, also when compiling throws.
    if (!lockHeld) expressionLock.AcquireExclusive();
    struct Release {
        YSRWLock* lock;
        ~Release() {
            if (lock) lock->ReleaseExclusive();
        }
    } release{lockHeld ? nullptr : &expressionLock};

    // The first expression is built aside and stored once it has compiled. If that throws, there
    // is still none, and the next call starts over.
    if (!expression) {
        auto state = std::make_unique<YLinkExpression>();
        Compile(*state);
        expression = std::move(state);
        return;
    }
    // An unchanged text is not compiled again. Case is ignored in the comparison because Compile
    // lowers the text anyway.
    const YString& text = parameterExpression;
    const YString& compiled = expression->compiledText;
    // After a failure even the text compiled before must compile again, or
    // going back to it would leave the link trivial for good.
    if (!expression->failed && text.Length() == compiled.Length() &&
        text.CompareNoCase(0, compiled, 0, text.Length()) == 0)
        return;
    try {
        Compile(*expression);
    } catch (...) {
        // Trivial until a later compilation succeeds; the compiled text stays,
        // so the next request compiles again.
        expression->trivial = true;
        expression->failed = true;
        expression->tree.reset();
        throw;
    }
}

// Fills the given state from the link's text. If parsing throws, the state is left trivial and
// without a tree.
void YParameterLink::Compile(YLinkExpression& state) const {
    YString work = parameterExpression;
    work.TrimLeft();
    work.TrimRight();
    work.MakeLower();
    // The tree and the variables go before the references, because the variables point at values
    // inside them.
    state.tree.reset();
    state.context.Clear();
    state.references.clear();
    // A plain x returns its input, so no tree is built for it.
    if (work == "x") {
        state.trivial = true;
        state.failed = false;
        state.compiledText = parameterExpression;
        return;
    }
    state.trivial = true;

    // References: p or mp at the start of a name, then an optional '-' and
    // digits, ending the name. A p inside a longer name (exp, pi) is not one.
    const int32_t length = work.Length();
    // In "mp3 + exp(p-2)", mp3 is a multiparameter reference with index 2, the p of exp is skipped
    // because a letter stands before it, and p-2 is one reference with index -3, not a
    // subtraction.
    for (int32_t position = 0; position < length;) {
        const int32_t p = work.FindNoCase(YString("p"), position);
        if (p < 0) break;
        const bool multi = p > 0 && work.At(p - 1) == u'm';
        const int32_t nameStart = multi ? p - 1 : p;
        int32_t next = p + 1;
        int32_t read = 0;
        int64_t number = 0;
        bool negative = false;
        if (next < length && work.At(next) == u'-' && next + 1 < length && IsDigit(work.At(next + 1))) {
            negative = true;
            ++next;
            ++read;
        }
        // Reads at most four characters, the minus included. In "p12345" the fifth digit is left
        // over and continues the name, so this is not a reference.
        while (read < 4 && next < length && IsDigit(work.At(next))) {
            number = number * 10 + (work.At(next) - u'0');
            ++next;
            ++read;
        }
        const bool atNameStart = nameStart == 0 || !ContinuesName(work.At(nameStart - 1));
        const bool endsName = next >= length || !ContinuesName(work.At(next));
        if (!atNameStart || !endsName) {
            position = p + 1;
            continue;
        }
        // The text counts from 1 and the index from 0, so p3 gives 2; a bare p gives -1.
        const int32_t index = read > 0 ? int32_t(negative ? -number : number) - 1 : -1;
        // A repeated reference is entered once, while p3 and mp3 stay separate.
        const bool known = std::any_of(
            state.references.begin(), state.references.end(),
            [&](const YLinkExpressionReference& r) { return r.index == index && r.multiParameter == multi; });
        if (!known) {
            YLinkExpressionReference reference;
            reference.textStart = nameStart;
            reference.textLength = next - nameStart;
            reference.index = index;
            reference.multiParameter = multi;
            state.references.push_back(reference);
        }
        position = next;
    }

    // The references stay where they are from here on: the variables point at their values.
    state.context.Reserve(int32_t(state.references.size()) + 1);
    state.context.BindVariable(YString("x"), &state.x);
    for (YLinkExpressionReference& reference : state.references)
        state.context.BindVariable(work.Mid(reference.textStart, reference.textLength), &reference.value);
    // Parses the lowered text, from which the variable names were cut, so both match. The state
    // stops being trivial only after this has succeeded.
    state.tree = YExpressionParser::Parse(work, state.context);
    state.trivial = false;
    state.failed = false;
    state.compiledText = parameterExpression;
}

// --- Stored form ---

void YParameterLink::Store(YXMLStore& store) {
    if (!store.item) return;
    if (store.IsWriting())
        StoreWrite(store);
    else
        StoreRead(store);
}

// Flags at their default are left out, and StoreRead fills in the same defaults, so the two must
// be changed together.
void YParameterLink::StoreWrite(YXMLStore& store) {
    YXMLItem& item = *store.item;
    if (!target.inUse) WriteBool(item, "ParameterEnabled", false);
    WriteText(item, "ParameterName", target.targetName);
    if (!name.IsEmpty()) WriteText(item, "Name", name);
    StoreRealValue(store, YString("Value"), GetValueParameter(), 0.5);
    StoreRealValue(store, YString("MaxValue"), GetMaxValueParameter(), 1.0);
    StoreRealValue(store, YString("Range"), GetRangeParameter(), 1.0);
    YVariant mode;
    mode.SetInt(fullRange);
    item.SetAttribute(Key("FullRange"), mode);
    if (invert) WriteBool(item, "Invert", true);
    if (useFirstRange) WriteBool(item, "UseFirstRange", true);
    if (expressionEnabled) WriteBool(item, "ParameterExpressionEnabled", true);
    if (expressionPostProcess) WriteBool(item, "ParameterExpressionPostProcess", true);
    const YString x("x");
    // A text of just x in either case is left out, since x is what a missing attribute reads as.
    if (parameterExpression.Length() != 1 || parameterExpression.CompareNoCase(0, x, 0, 1) != 0)
        WriteText(item, "ParameterExpression", parameterExpression);
    // The curve is saved only while it is enabled, so a disabled one is not in the XML.
    if (shapeEnabled) {
        WriteBool(item, "ShapeEnabled", true);
        YXMLStore sub = MakeSubStore(store, item.GetOrAddSubItem(YString("Shape")));
        GetShape().Store(sub, false);
    }
}

void YParameterLink::StoreRead(YXMLStore& store) {
    YXMLItem& item = *store.item;
    target.inUse = ReadBool(item, "ParameterEnabled", true);
    target.targetName = item.GetAttributeText(Key("ParameterName"), YString());
    // An empty name disables the link and leaves the other fields as they are.
    if (!ResolveTarget()) return;
    name = item.GetAttributeText(Key("Name"), YString());
    StoreRealValue(store, YString("Value"), GetValueParameter(), 0.5);
    StoreRealValue(store, YString("MaxValue"), GetMaxValueParameter(), 1.0);
    StoreRealValue(store, YString("Range"), GetRangeParameter(), 1.0);
    // Any number is accepted here; MapRange deals with those it has no case for.
    fullRange = item.HasAttribute(Key("FullRange")) ? item.GetAttribute().GetInt() : 0;
    invert = ReadBool(item, "Invert", false);
    useFirstRange = ReadBool(item, "UseFirstRange", false);
    expressionEnabled = ReadBool(item, "ParameterExpressionEnabled", false);
    expressionPostProcess = ReadBool(item, "ParameterExpressionPostProcess", false);
    parameterExpression = item.GetAttributeText(Key("ParameterExpression"), YString("x"));
    if (item.HasSubItem(YString("Shape"))) {
        YXMLItem& shapeItem = item.GetSubItem();
        // The flag is an attribute of the link's item, not of the "Shape" sub-item.
        shapeEnabled = ReadBool(item, "ShapeEnabled", false);
        if (shapeEnabled) {
            YXMLStore sub = MakeSubStore(store, shapeItem);
            GetShape().Store(sub, true);
            // The evaluator still reflects the former curve until it is prepared again.
            PrepareShape();
        }
    }
    // Comes last, so a text that does not compile throws after the other fields have been read.
    if (expressionEnabled) CompileExpression();
}
