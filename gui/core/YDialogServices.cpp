/*
 * Hands out the installed dialog services or, while the pointer is null, a static object with the
 * do-nothing base bodies, so Get has an object to return in either case.
 */
#include "gui/core/YDialogServices.h"

namespace {

YDialogServices standIn;
YDialogServices* installed = nullptr;

} // namespace

YDialogServices& YDialogServices::Get() noexcept {
    return installed ? *installed : standIn;
}

YDialogServices* YDialogServices::Install(YDialogServices* services) noexcept {
    YDialogServices* previous = installed;
    installed = services;
    return previous;
}
