/*
 * Keeps the process's one colour-scheme source in an atomic pointer, so threads can read it while
 * another sets it, and builds the preset type name for a style.
 */
#include "gui/style/YColorSchemeSource.h"

#include <atomic>

namespace {

std::atomic<YColorSchemeSource*> installed{nullptr};

} // namespace

YColorSchemeSource::~YColorSchemeSource() = default;

void YColorSchemeSource::Install(YColorSchemeSource* source) noexcept {
    installed.store(source);
}

YColorSchemeSource* YColorSchemeSource::Installed() noexcept {
    return installed.load();
}

YString YColorSchemeSource::PresetTypeOf(const YString& styleName) {
    YString type("StyleSettings_");
    type.Append(styleName.IsEmpty() ? YString("Neon") : styleName);
    return type;
}
