/*
 * Turns attributes of the description's root item into the settings the product keeps.
 * ApplyOptions reads through GetOption, so the tree has to be loaded before it; from an empty tree
 * every option takes its fallback.
 */
#include "product/YPluginDescription.h"

#include "core/YHashedString.h"

namespace {
const YXMLAttribute* FindOption(const YXMLItem& tree, const char* name) {
    return tree.FindAttribute(YHashedString().Assign(YString::ConstructAnsi(name)));
}
} // namespace

YPluginDescription::YPluginDescription() {
    switchA.SetValue(0);
    switchB.SetValue(0);
    AddPresetScope(YString());
}

int32_t YPluginDescription::GetOption(const char* name, int32_t fallback) const {
    const YXMLAttribute* option = FindOption(tree, name);
    return option ? option->GetValue().GetInt() : fallback;
}

bool YPluginDescription::HasOption(const char* name) const {
    return FindOption(tree, name) != nullptr;
}

YPresetScope& YPluginDescription::AddPresetScope(const YString& name) {
    // The reference returned lasts until the next scope is added, as emplace_back may move the
    // elements.
    YPresetScope& scope = scopes.emplace_back();
    scope.name = name;
    scope.presetNameA = scope.presetNameB = YString::ConstructAnsi("INIT");
    return scope;
}

int32_t YPluginDescription::OversamplingChoiceLimit(int32_t maxOversampling) noexcept {
    if (maxOversampling < 2) return 0;
    int32_t halvings = 1;
    // 2 and 3 are the one halving already counted: 8 goes to 4, then 2, and gives 3.
    for (uint32_t value = uint32_t(maxOversampling); value > 3; value /= 2) ++halvings;
    return halvings;
}

void YPluginDescription::ApplyOptions() {
    // A negative count would turn into a huge size_t below.
    const int32_t publicCount = std::max(0, GetOption("publicmulti", 0));
    for (std::vector<double>& snapshot : snapshots) snapshot.assign(size_t(publicCount), 0.0);
    // The range's own steps (1 and 10) follow; the choice is held to it.
    oversamplingChoice.SetRange(0, OversamplingChoiceLimit(GetOption("maxoversampling", 8)));
    resizable = GetOption("resizable", 1) != 0;
}
