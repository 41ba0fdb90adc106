/*
 * Keeps one process-wide pointer to the installed preset service, which a service clears in its
 * own destructor if it is still the installed one.
 */
#include "gui/graph/YEnvelopePresets.h"

namespace {

YEnvelopePresetService* installedService = nullptr;

} // namespace

YEnvelopePresetService::~YEnvelopePresetService() {
    if (installedService == this) installedService = nullptr;
}

void YEnvelopePresetService::Install(YEnvelopePresetService* service) noexcept {
    installedService = service;
}

YEnvelopePresetService* YEnvelopePresetService::Installed() noexcept {
    return installedService;
}
