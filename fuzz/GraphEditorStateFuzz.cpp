// Restores a graph editor's window state from a settings tree loaded from
// hostile bytes: the base control state, the stored view ("MinX" to "LY")
// and the graphs' sub-items, an envelope graph's envelope among them.
// Whatever the tree says, the view must come out valid (finite, inside 0..1,
// start below end) and map pixels to finite fractions, the envelope's points
// finite and its mapping free of NaN; writing the state back and restoring
// it again must hold too.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "fuzz/FuzzTree.h"
#include "gui/core/YControl.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YSampleGraph.h"
#include "io/xml/YXMLItem.h"

namespace GraphEditorStateFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckView(YGraphEditor& editor) {
    for (auto [start, end] : {std::pair{editor.ViewStartX(), editor.ViewEndX()},
                              std::pair{editor.ViewStartY(), editor.ViewEndY()}}) {
        Check(std::isfinite(start) && std::isfinite(end));
        Check(start >= 0 && end <= 1 && start < end);
    }
    const YRect& plot = editor.GetPlotRect();
    for (int32_t x : {plot.x1, (plot.x1 + plot.x2) / 2, plot.x2})
        Check(std::isfinite(editor.FractionOfColumn(x)));
    for (int32_t y : {plot.y1, plot.y2}) Check(std::isfinite(editor.FractionOfRow(y)));
    Check(std::isfinite(editor.ColumnOfFraction(0.5)) && std::isfinite(editor.RowOfFraction(0.5)));
}

} // namespace GraphEditorStateFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace GraphEditorStateFuzzDetail;
    YXMLItem tree;
    LoadFuzzTree(data, size, tree);
    YControl root(nullptr, YString("root"));
    auto* editor = new YGraphEditor(&root, YString("graph"));
    YGraph plain;
    YSampleGraph sample;
    YEnvelopeGraph envelope;
    editor->AddGraph(&plain, false);
    editor->AddGraph(&sample, false);
    editor->AddGraph(&envelope, false);
    editor->size = {600, 400};
    editor->LayoutPlotArea();
    try {
        editor->RestoreWindowState(tree);
    } catch (const YException&) {
    }
    CheckView(*editor);
    YXMLItem written;
    editor->WriteWindowState(written);
    try {
        editor->RestoreWindowState(written);
    } catch (const YException&) {
    }
    CheckView(*editor);
    // The envelope inside the state: finite points, and a mapping that
    // paints and hits without a NaN.
    const YEnvelope& e = *envelope.GetEnvelope();
    for (int32_t i = 0; i < e.GetPointCount(); ++i)
        Check(std::isfinite(e.GetPoint(i).x) && std::isfinite(e.GetPoint(i).y));
    envelope.OnViewChanged(*editor);
    const YEnvelopeGraph::Mapping& m = envelope.GetMapping();
    Check(std::isfinite(m.scaleX) && std::isfinite(m.scaleY) && std::isfinite(m.invScaleX) &&
          std::isfinite(m.invScaleY));
    delete editor;
    return 0;
}
