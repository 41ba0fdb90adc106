#include "core/YException.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YOpenGLWindow.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"

// The veil over a root window that cannot be used while another window
// stands in front of it. It lies over what the screen shows only: the
// software back buffer and the GL framebuffer keep the unveiled frame, so
// that paints of parts of the window neither darken it twice nor leave
// darker patches behind when the veil goes.

uint32_t YWindowSystem::StyleVeilColour(const YControl& root) noexcept {
    // A transparent veil is none, whatever its colour: its coming and going
    // changes nothing on the screen.
    return GuardBorder("YWindowSystem::PaintVeil", 0u, [&] {
        const YColor veil = root.GetStyleInstance().GetVeilColor();
        return veil.GetAlpha() != 0 ? veil.GetValue() : 0u;
    });
}

bool YWindowSystem::HasVisibleOwnedWindow(const YControl& root) {
    for (const YControl* owned : root.ownedWindows) {
        if (owned->IsWindowVisible() && owned->Has(YControlFlag::Shown) && owned->IsShown()) return true;
        if (HasVisibleOwnedWindow(*owned)) return true;
    }
    return false;
}

uint32_t YWindowSystem::SoftwareVeilColour(YControl& root, const YX11WindowData& record) {
    // A plug-in window in a host counts as blocked, as the GL painter's
    // inactive window, only while plug-in windows may take the keyboard.
    const bool blocked =
        !root.AcceptsInput() && (YWindows::GetGlobalSettings().enablePluginKeyboardInput || !record.embedded);
    if (!blocked && !HasVisibleOwnedWindow(root)) return 0;
    return StyleVeilColour(root);
}

void YWindowSystem::RefreshVeils() {
    YArray<YControl*>& windows = owner->Windows();
    for (int32_t i = 0; i < windows.Count(); ++i) {
        YControl& root = *windows[i];
        YX11WindowData* record = GetRecord(root);
        if (!record || !record->mapped) continue;
        const uint32_t veil =
            OpenGLDrawerOf(*record) ? OpenGLShadeColour(root, *record) : SoftwareVeilColour(root, *record);
        // What the window painted stays: only the screen is brought up to date.
        if (veil != record->shownVeil) InvalidateRect(root, nullptr);
    }
}

const YBitmap& YWindowSystem::PaintVeil(YControl& root, YX11WindowData& record, YRect& r) {
    const uint32_t veil = SoftwareVeilColour(root, record);
    const int32_t width = record.backBuffer.GetWidth(), height = record.backBuffer.GetHeight();
    const YRect whole{0, 0, width - 1, height - 1};
    if (veil != record.shownVeil) r = whole;
    record.shownVeil = veil;
    if ((veil >> 24) == 0) {
        record.veiledBuffer.Free();
        return record.backBuffer;
    }
    YBitmap& veiled = record.veiledBuffer;
    if (veiled.GetWidth() != width || veiled.GetHeight() != height) {
        veiled.Create(width, height);
        r = whole;
    }
    if (!r.IsEmpty()) {
        YRect copied = r;
        veiled.CopyRect(copied, record.backBuffer, {r.x1, r.y1});
        YDrawerToYBitmap drawer(&veiled);
        drawer.SetClipRect(whole);
        drawer.FillRectangle(r, veil, YMixingMode::AlphaBlend);
    }
    return veiled;
}
