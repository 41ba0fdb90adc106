/*
 * Samples a typed formula into the points of an envelope. The constructor wires the text field,
 * the knob and the accept event to one routine, EvaluateExpression, which reads the text and
 * PointCount afresh on each call, collects the results in a local vector and then replaces what
 * the envelope holds. Graph is borrowed and is asked for its envelope anew each time.
 */
#include "gui/dialogs/YExpressionDialog.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "core/YTextInputFilter.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YStaticControls.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/layouts/YObjectLayout.h"
#include "parameters/YExpression.h"
#include "runtime/YLock.h"

YExpressionDialog::YExpressionDialog(YControl* parent, YEnvelopeGraph& graph)
    : YEditorDialog(parent, YString::Static("GraphExpression"), YString::Static("Expression evaluator"),
                    YString(), false, YTextInputFilter::AnyText(), false, kOneLine, false),
      PointCount(YValueCell<int32_t>(16), kMinPoints, kMaxPoints), Graph(&graph) {
    PointCount.SetIncrements(1, 10);
    controlEvents[kChangeEvent].ConnectMethod(this, &YExpressionDialog::OnEdited);
    Accepted.ConnectMethod(this, &YExpressionDialog::OnAccepted);
    CountKnob = YKnob::Create(GetPanel(), YString::Static("Number of points"), YString::Static("Count"),
                              &PointCount, false);
    CountKnob->controlEvents[kChangeEvent].ConnectMethod(this, &YExpressionDialog::OnEdited);
    (new YSideLayout(GetPanel(), 2))->Add(*CountKnob);
}

YExpressionDialog::~YExpressionDialog() = default;

void YExpressionDialog::EvaluateExpression() {
    YEnvelope* envelope = Graph ? Graph->GetEnvelope() : nullptr;
    if (!envelope || !GetEditor()) return;
    std::vector<std::pair<double, double>> points;
    try {
        YExpressionContext context;
        // The parsed expression reads x from its slot in context, so writing through this pointer
        // gives each sample its x without parsing again.
        double* x = context.AddVariable(YString::Static("x"), 0);
        const auto expression = YExpressionParser::Parse(GetEditor()->GetText(), context);
        if (!expression) return;
        // At least two points, so n - 1 below is never zero.
        const int32_t n = std::clamp(PointCount.GetValue(), kMinPoints, kMaxPoints);
        const double minX = envelope->GetMinX(), maxX = envelope->GetMaxX();
        // Puts the two y limits in ascending order, because std::clamp requires low <= high.
        const double low = std::min(envelope->GetMinY(), envelope->GetMaxY());
        const double high = std::max(envelope->GetMinY(), envelope->GetMaxY());
        points.reserve(size_t(n));
        // With x from 0 to 1 and n = 5 the samples fall at 0, 0.25, 0.5, 0.75 and 1, both ends
        // included.
        for (int32_t i = 0; i < n; ++i) {
            *x = double(i) * (maxX - minX) * (1.0 / double(n - 1)) + minX;
            const double y = expression->Evaluate(context);
            // 0/0 or ln(-1) would otherwise reach the curve as NaN.
            if (!std::isfinite(y)) continue;
            points.emplace_back(*x, std::clamp(y, low, high));
        }
    } catch (const YException&) {
        // A formula being typed does not parse yet: the points stay.
        return;
    }
    {
        // The inner block ends this hold before NotifyAllChanged, so the lock taken here is not
        // held while others are told.
        auto hold = YScopedLock::IfAny(envelope->GetLock(), true, 1);
        envelope->RemoveAllPoints();
        envelope->BumpChangeCounter();
        for (const auto& [x, y] : points) envelope->AddPoint(x, y);
        envelope->Sort();
        envelope->Update();
    }
    Graph->NotifyAllChanged();
    if (Graph->owner) Graph->owner->InvalidateControl();
}
