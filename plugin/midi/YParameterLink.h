#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YExpression.h"
#include "parameters/YLinkParameter.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "plugin/core/YTargetLinkOwner.h"
#include "runtime/YLock.h"

class YAudioPlugin;
struct YXMLStore;

// How a link's range stage spreads the controller value over the target.
enum class YLinkRangeMode : int32_t {
    // Around Value, half-width Range / 2 narrowed until it fits 0..1.
    AroundValueFit = 0,
    // A window of width Range centred on Value, moved inside 0..1.
    AroundValueShift = 1,
    // From Value upwards by Range, stopping at 1.
    AboveValue = 2,
    // From Value downwards by Range, stopping at 0.
    BelowValue = 3,
    // From Value to MaxValue.
    ValueToMaxValue = 4,
};

// One reference of a link expression: pN reads the current position of the
// target of the owner's link N, mpN the value of multiparameter N. The owner
// writes value before each evaluation.
struct YLinkExpressionReference {
    int32_t textStart = 0;
    int32_t textLength = 0;
    // Zero-based; negative for a bare p or p0, which always read 0.
    int32_t index = -1;
    bool multiParameter = false;
    double value = 0;
};

// The compiled state of a link expression: variables (x and the references),
// the tree and the text it was compiled from.
struct YLinkExpression {
    YExpressionContext context;
    std::vector<YLinkExpressionReference> references;
    double x = 0;
    YString compiledText;
    std::unique_ptr<YExpressionNode> tree;
    // Nothing to evaluate: the text was "x" or the last compilation failed.
    bool trivial = true;
    // The last compilation failed: the next request compiles whatever the text.
    bool failed = false;
};

// A link from a controlling object (multiparameter, controller, modulator,
// parameter list) to one parameter of the owner plug-in's host table, named
// by its row's name. The controller value passes through up to three stages
// (shape curve, expression, range) and then sets the target at once.
// Threads: stores, compilation and target resolution on the UI thread under
// the owner's item lock; the stages and SetTarget also on the audio thread,
// where they never allocate. The expression lock guards the expression, its
// reference values and its evaluation; the audio thread only tries it.
class YParameterLink : public YParameterLinkBase {
public:
    explicit YParameterLink(YAudioPlugin* owner);
    YParameterLink(const YParameterLink&) = delete;
    YParameterLink& operator=(const YParameterLink&) = delete;
    ~YParameterLink() override;

    // --- Stored form ---
    // Writes or reads the link's attributes on the store's item. Reading
    // resolves the target by name (a former name is replaced by the current
    // one) and compiles an enabled expression; a text the parser rejects
    // throws its YException after the fields before it are set.
    void Store(YXMLStore& store);

    // --- Target ---
    // Looks the target row up again by name; an empty name disables the link
    // (row 0) and returns false. A name that matches nothing leaves the row
    // negative. UI thread, under the owner's item lock.
    bool ResolveTarget();
    // Sets the target row's value to x when it differs, then its current value
    // (which fires its changed event); nothing for a row outside the table.
    // Any thread; no allocation.
    void SetTarget(double x);
    // The target row's parameter, or null.
    YAutomatable* GetTarget() const noexcept;

    // --- Stages ---
    // The shape curve at v when the shape is enabled (and made), else v.
    double ApplyShape(double v) noexcept;
    // The expression at v while it is enabled and compiled, else v; a result
    // that is not finite counts as 0. The caller clamps. Takes the
    // expression lock (only tries it on the audio thread and returns v when
    // it is busy).
    double EvaluateExpression(double v) noexcept;
    // The same for a caller that holds the expression lock.
    double EvaluateExpressionLocked(double v) noexcept;
    // The range stage: d in -1..1 to 0..1; first is the first link of the
    // owner's list (null or this: the link's own range).
    double MapRange(double d, const YParameterLink* first) const noexcept;

    // --- Expression ---
    // Compiles ParameterExpression when it changed (ignoring case) since the
    // last successful compilation. Throws the parser's YException; a failed
    // first compilation leaves no expression, a failed later one leaves it
    // trivial. UI thread.
    void CompileExpression(bool lockHeld = false);
    // Null before the first successful compilation.
    YLinkExpression* GetExpression() noexcept { return expression.get(); }
    bool HasLiveExpression() const noexcept { return expression && !expression->trivial && expression->tree; }
    YSRWLock& GetExpressionLock() noexcept { return expressionLock; }

    // --- Fields ---
    YAudioPlugin* GetOwner() const noexcept { return owner; }
    YTargetLinkOwner::Link& GetTargetRecord() noexcept { return target; }
    const YString& GetParameterName() const noexcept { return target.targetName; }
    void SetParameterName(const YString& name) { target.targetName = name; }
    bool IsEnabled() const noexcept { return target.inUse; }
    void SetEnabled(bool on) noexcept { target.inUse = on; }
    const YString& GetName() const noexcept { return name; }
    void SetName(const YString& text) { name = text; }
    double GetValue() const noexcept;
    double GetMaxValue() const noexcept;
    double GetRange() const noexcept;
    // Sets the plain value of Value, MaxValue or Range (clamped to 0..1).
    void SetValue(double v);
    void SetMaxValue(double v);
    void SetRange(double v);
    int32_t GetFullRange() const noexcept { return fullRange; }
    void SetFullRange(int32_t mode) noexcept { fullRange = mode; }
    bool invert = false;
    bool useFirstRange = false;
    bool shapeEnabled = false;
    bool expressionEnabled = false;
    bool expressionPostProcess = false;
    // A modulator keeps the target's value here while it controls it; -1: none.
    double savedTargetValue = -1;
    YString parameterExpression{"x"};
    // The shape curve, made (a line from 0 to 1) by its first caller. UI thread.
    YEnvelope& GetShape();
    // Rebuilds the shape's evaluator after the curve changed; nothing before
    // the shape is made. UI thread.
    void PrepareShape();

private:
    void StoreWrite(YXMLStore& store);
    void StoreRead(YXMLStore& store);
    // Compiles the work text into state; throws the parser's exception.
    void Compile(YLinkExpression& state) const;

    YAudioPlugin* owner;
    // Row name, row index and the enabled flag, which the plug-in's table
    // maintenance reads and resolves through YTargetLinkOwner.
    YTargetLinkOwner::Link target;
    YString name;
    int32_t fullRange = int32_t(YLinkRangeMode::ValueToMaxValue);
    // Most links never shape: the curve and its evaluator (5 KB) are made
    // when a load enables the shape or an editor asks for it, and published
    // to the audio thread once; until then the stage passes its value on.
    struct Shape {
        Shape();
        YEnvelope curve;
        YEnvelopeEvaluator evaluator;
    };
    std::unique_ptr<Shape> shapeStore;
    std::atomic<Shape*> shape{nullptr};
    std::unique_ptr<YLinkExpression> expression;
    YSRWLock expressionLock;
};
