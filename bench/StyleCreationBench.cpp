// Making the product's style: the built-in pack read from the embedded
// library with its definition, fonts and images (as a module's style
// creation does it), and one per-scale instance at 1.5 (as the first window
// on a 150 % screen asks for). Targets: under 30 ms and under 20 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "graphics/YFont.h"
#include "gui/style/YPackStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "product/YProductDescriptions.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace StyleCreationBenchDetail {

// The style with its instance maker in reach.
class Style : public YPackStyle {
public:
    using YStyle::MakeInstance;
};

struct Embedded {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YResourceLibrary library;
    YMemoryStream bytes{const_cast<uint8_t*>(kProductResources), int64_t(kProductResourcesSize)};
    Embedded() {
        YFont::InitializeLibrary();
        library.LoadInPlace(bytes);
    }
    std::unique_ptr<Style> Made() {
        auto pack = std::make_shared<YResourceLibrary>();
        pack->Load(library.FindResource(YString("ystyle")).OpenStream());
        auto style = std::make_unique<Style>();
        style->SetResources(std::move(pack));
        style->LoadDefinition(nullptr);
        return style;
    }
};

void BM_StyleFromTheBuiltInPack(benchmark::State& state) {
    Embedded embedded;
    for (auto _ : state) {
        std::unique_ptr<Style> style = embedded.Made();
        benchmark::DoNotOptimize(style.get());
    }
}
BENCHMARK(BM_StyleFromTheBuiltInPack)->Unit(benchmark::kMillisecond);

void BM_StyleInstanceAtOneAndAHalf(benchmark::State& state) {
    Embedded embedded;
    std::unique_ptr<Style> style = embedded.Made();
    for (auto _ : state) {
        std::unique_ptr<YStyleBase> instance = style->MakeInstance(1.5);
        benchmark::DoNotOptimize(instance.get());
    }
}
BENCHMARK(BM_StyleInstanceAtOneAndAHalf)->Unit(benchmark::kMillisecond);

} // namespace StyleCreationBenchDetail
