// Builds a control tree from hostile GUI descriptions, as the editor loads
// one: the bytes are read as a document in any stored form, under load
// limits that small inputs reach, and the root element's attributes and
// child elements make the tree. Deep nesting, unknown elements, huge counts
// and bad numbers may stop the loading with a YException or be skipped;
// nothing else may come out, and the tree must be destroyed cleanly. Every
// value element is then made again on its own and shows, maps and steps as
// a value control would use it.
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "core/YLabelRef.h"
#include "core/YTextCompare.h"
#include "gui/core/YControl.h"
#include "gui/description/YGUIElementRegistry.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "parameters/YValue.h"

namespace GUIDescriptionFuzzDetail {

constexpr int64_t kInflateLimit = 1 << 20;
// Descriptions of a large editor hold a few thousand elements.
constexpr YXMLLoadLimits kLimits{16384, 262144};
// A value control lists at most this many step labels here.
constexpr int32_t kStepsShown = 64;

void UseValue(YValueBase& value) {
    value.GetLabelText();
    const double x = value.GetNormalized();
    value.NormalizedToDisplayText(0.5);
    value.DisplayTextToNormalized(value.GetDisplayText());
    value.ParseDisplayText(value.GetText());
    value.SetNormalized(1 - x);
    value.Increment(-3, 2);
    value.StepBy(9);
    const int32_t steps = value.GetStepCount();
    for (int32_t i = 0; i < steps && i < kStepsShown; ++i) value.GetStepLabel(i);
    // An upside-down integer range counts its steps below 0.
    if (steps > 0) value.SelectStep(steps - 1);
    value.SelectStep(steps);
    value.ResetToDefault();
}

// Makes and uses every "value" and "maxvalue" element below item.
void UseValues(YXMLItem& item) {
    for (YXMLItem* child = item.GetFirstSubItem(); child; child = child->GetNext()) {
        const YString& name = child->GetName();
        if (CompareTextNoCase(name, YString::Static("value")) == 0 ||
            CompareTextNoCase(name, YString::Static("maxvalue")) == 0) {
            try {
                if (auto value = YGUIElementRegistry::Get().CreateValue(*child)) UseValue(*value);
            } catch (const YException&) {
            }
        }
        UseValues(*child);
    }
}

} // namespace GUIDescriptionFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace GUIDescriptionFuzzDetail;
    SetInflateLimit(kInflateLimit);
    YXMLItem description;
    {
        YXMLLoadLimitsScope limits(kLimits);
        YMemoryStream input(const_cast<uint8_t*>(data), int64_t(size));
        try {
            YXMLDocument::Load(description, input);
        } catch (const YException&) {
            return 0;
        }
    }
    YControl root(nullptr, YString("root"));
    try {
        root.ReadAttributes(description);
    } catch (const YException&) {
    }
    UseValues(description);
    return 0;
}
