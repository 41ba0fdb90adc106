// The 30 value types of GUI descriptions: each creator makes its kind's
// value with the kind's starting range, steps and texts, and lets it read
// the element.

#include <cmath>
#include <memory>

#include "gui/description/YDescriptionValues.h"
#include "gui/description/YGUIElementRegistry.h"
#include "gui/description/YNamedValue.h"
#include "io/xml/YXMLItem.h"

namespace {

using Maker = std::unique_ptr<YValueBase> (*)();

// The creator of one value type: its starting object, which then reads the element.
template <Maker Make> class YValueTypeCreator final : public YGUIValueTypeCreator {
public:
    using YGUIValueTypeCreator::YGUIValueTypeCreator;

    // Make sets the starting value, range and texts first, so LoadAttributes changes what the
    // element gives and the rest stays as the maker left it. The caller owns the result; if
    // LoadAttributes throws, the unique_ptr frees the half-loaded value.
    std::unique_ptr<YValueBase> Create(YXMLItem& element) const override {
        std::unique_ptr<YValueBase> value = Make();
        value->LoadAttributes(element);
        return value;
    }
};

// The maker is a template argument, so each distinct maker gives its own creator class, and the
// creator object needs no function pointer. Two names with the same maker share one class.
template <Maker Make> void Add(YGUIElementRegistry& registry, const char* name) {
    registry.RegisterValueType(std::make_unique<YValueTypeCreator<Make>>(YString::Static(name)));
}

// log10 of 20 Hz, 440 Hz and 20 kHz: the "frequencylog" range and start.
constexpr double kLog20 = 1.3010299956639813;
constexpr double kLog440 = 2.6434526764861874;
constexpr double kLog20000 = 4.301029995663981;

// T is the width of the cell and of both bounds, so an int64 value never passes through 32 bits
// here. The range is 0 to 1 until the element is read.
template <typename V, typename T> std::unique_ptr<YValueBase> Integer() {
    return std::make_unique<V>(YValueCell<T>(0), T(0), T(1));
}

std::unique_ptr<YValueBase> Float() {
    return std::make_unique<YFloatValue>(YValueCell<float>(0), 0.0f, 1.0f);
}

// A real kind over 0 to 1 at value start, without a format.
template <typename V> std::unique_ptr<YValueBase> Unit(double start) {
    auto value = std::make_unique<V>(YValueCell<double>(start), 0.0, 1.0);
    value->SetFormat(YSmallString());
    return value;
}

std::unique_ptr<YValueBase> Double() {
    return Unit<YValue>(0);
}
std::unique_ptr<YValueBase> StepDouble() {
    // Unlike Double, this goes round Unit, so the format that YStepValue sets up for itself stays
    // in place.
    return std::make_unique<YStepValue>(YValueCell<double>(0), 0.0, 1.0);
}
std::unique_ptr<YValueBase> Percents() {
    return Unit<YPercentValue>(0);
}
std::unique_ptr<YValueBase> SignalShape() {
    // Starts at 5 within 0 to 15, and takes finer increments than the width of that range would
    // suggest.
    auto value = std::make_unique<YSignalShapeValue>(YValueCell<double>(5), 0.0, 15.0);
    value->SetIncrements(0.01, 0.1);
    return value;
}
// Starts from 0, which becomes the default before the range lifts the value to 20 Hz.
std::unique_ptr<YValueBase> Frequency() {
    return std::make_unique<YFrequencyValue>(YValueCell<double>(0), 20.0, 20000.0);
}
std::unique_ptr<YValueBase> FrequencyLog() {
    // The cell and both bounds hold log10 of the frequency, not hertz: 440 Hz is stored as about
    // 2.643, and the range from 1.301 to 4.301 is three decades wide. A bound in hertz would be
    // far outside it.
    auto value = std::make_unique<YLogFrequencyValue>(YValueCell<double>(kLog440), kLog20, kLog20000);
    value->SetFormat(YSmallString());
    return value;
}
std::unique_ptr<YValueBase> FrequencyLinear() {
    // Here the cell holds hertz directly, so the start is 1000 itself and not its logarithm.
    auto value = std::make_unique<YLinearFrequencyValue>(YValueCell<double>(1000), 20.0, 20000.0);
    value->SetIncrements(1, 100);
    return value;
}
std::unique_ptr<YValueBase> Volume() {
    // The start 1 is the upper end of Unit's range, whereas Double and Percents start at the lower
    // end.
    return Unit<YVolumeValue>(1);
}
std::unique_ptr<YValueBase> Panorama() {
    auto value = std::make_unique<YPanoramaValue>(YValueCell<double>(0), -1.0, 1.0);
    value->SetFormat(YSmallString());
    // 0.5 is where the starting value 0 lies between -1 and 1: (0 + 1) / 2. A change to the bounds
    // needs a matching origin.
    value->SetOrigin(0.5);
    return value;
}
std::unique_ptr<YValueBase> Pitch() {
    return std::make_unique<YPitchValue>(YValueCell<double>(0), -12.0, 12.0);
}
std::unique_ptr<YValueBase> TimeMs() {
    return Unit<YTimeValue>(1);
}

// For kinds that choose from a list of names. No start or range is passed, because V's default
// constructor brings its list with it.
template <typename V> std::unique_ptr<YValueBase> Named() {
    return std::make_unique<V>();
}

} // namespace

// The order of these calls does not affect lookup, since the registry keeps its buckets sorted by
// name. The registry tests expect exactly 30 types and spell out the contents of one bucket, so
// adding or renaming a type means changing them too.
void RegisterValueTypes(YGUIElementRegistry& registry) {
    // "int" and "int32" are two creators of the one 32-bit kind.
    Add<Integer<YIntValue, int32_t>>(registry, "int");
    Add<Integer<YIntValue, int32_t>>(registry, "int32");
    Add<Integer<YInt64Value, int64_t>>(registry, "int64");
    Add<Integer<YInt16Value, int16_t>>(registry, "int16");
    Add<Float>(registry, "float");
    Add<Double>(registry, "double");
    Add<StepDouble>(registry, "stepdouble");
    Add<Percents>(registry, "percents");
    Add<SignalShape>(registry, "signalgeneratorshape");
    Add<Frequency>(registry, "frequency");
    Add<FrequencyLog>(registry, "frequencylog");
    Add<FrequencyLinear>(registry, "frequencylinear");
    Add<Volume>(registry, "volume");
    Add<Panorama>(registry, "panorama");
    Add<Pitch>(registry, "pitch");
    Add<TimeMs>(registry, "timems");
    Add<Named<YStandardIconValue>>(registry, "stdicon");
    Add<Named<YStandardBitmapValue>>(registry, "stdbitmap");
    Add<Named<YStandardCursorValue>>(registry, "stdcursor");
    Add<Named<YStandardFontValue>>(registry, "stdfont");
    Add<Named<YStandardColorValue>>(registry, "stdcolor");
    Add<Named<YHorizontalObjectLayoutValue>>(registry, "horizontalobjectlayout");
    Add<Named<YVerticalObjectLayoutValue>>(registry, "verticalobjectlayout");
    Add<Named<YLanguageValue>>(registry, "language");
    Add<Named<YCountryValue>>(registry, "country");
    Add<Named<YThreadPriorityValue>>(registry, "threadpriority");
    Add<Named<YControlTypeValue>>(registry, "controltype");
    Add<Named<YCaptionTypeValue>>(registry, "captiontype");
    Add<Named<YModalValue>>(registry, "modalvalue");
    Add<Named<YCheckBoxStateValue>>(registry, "checkboxstate");
}
