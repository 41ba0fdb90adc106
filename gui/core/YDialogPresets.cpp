/*
 * Keeps one process-wide service pointer that is set, read and cleared without a lock; the
 * service's lifetime stays with its installer.
 */
#include "gui/core/YDialogPresets.h"

namespace {

YDialogPresetService* installedService = nullptr;

} // namespace

YDialogPresetService::~YDialogPresetService() {
    // Destroying a service that has already been replaced leaves its successor installed.
    if (installedService == this) installedService = nullptr;
}

void YDialogPresetService::Install(YDialogPresetService* service) noexcept {
    installedService = service;
}

YDialogPresetService* YDialogPresetService::Installed() noexcept {
    return installedService;
}
