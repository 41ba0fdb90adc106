/*
 * Answers the drawer's size and clip calls straight from the target bitmap and gives fixed neutral
 * values for icons, fonts, colours and metrics. The clip rectangle lives in the bitmap, not here,
 * so one set through this drawer also bounds the blits that cut to that bitmap.
 */
#include "graphics/software/YDrawerToYBitmap.h"

int32_t YDrawerToYBitmap::GetWidth() {
    return target->GetWidth();
}
int32_t YDrawerToYBitmap::GetHeight() {
    return target->GetHeight();
}
YAlphaMask* YDrawerToYBitmap::GetIconMask(int32_t) {
    return nullptr;
}
YBitmap* YDrawerToYBitmap::GetMessageIcon(int32_t) {
    return nullptr;
}
YFont* YDrawerToYBitmap::GetFont(int32_t) {
    return nullptr;
}
uint32_t YDrawerToYBitmap::GetColor(int32_t) {
    return 0xFF000000u;
}
uint32_t YDrawerToYBitmap::ApplyStateToColor(const uint32_t& colour) {
    return colour;
}
int32_t YDrawerToYBitmap::GetMetric(int32_t) {
    return 0;
}
int32_t YDrawerToYBitmap::ScaleX(int32_t size) {
    return size;
}
int32_t YDrawerToYBitmap::ScaleY(int32_t size) {
    return size;
}
uint8_t YDrawerToYBitmap::GetState() {
    return state;
}
void YDrawerToYBitmap::SetState(uint8_t newState) {
    state = newState;
}
YRect YDrawerToYBitmap::GetClipRect() {
    return target->GetClipRect();
}
void YDrawerToYBitmap::SetClipRect(YRect r) {
    target->SetClipRect(r);
}

// Stores the word as it is, alpha included, with no blending. The clip edges count as inside: with
// x2 = 9, column 9 is written and column 10 is not.
void YDrawerToYBitmap::SetPixel(const YPoint& point, const uint32_t& colour) {
    if (!target) return;
    const YRect& clip = target->GetClipRect();
    if (point.x >= clip.x1 && point.x <= clip.x2 && point.y >= clip.y1 && point.y <= clip.y2)
        target->At(point.x, point.y) = colour;
}

void YDrawerToYBitmap::EndLine() {
    lineCounter = 0;
}

