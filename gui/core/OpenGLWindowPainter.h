#pragma once
#include <cstdint>

#include "graphics/YOffsetDrawer.h"
#include "gui/core/YWindowPainter.h"

class YControl;
class YStyleBase;

// The drawer that one control paints or measures through: it moves the
// control's coordinates into window coordinates in front of the window's
// drawer (the OpenGL drawer or the software one) and answers the control's
// style questions with the style instance of the control's window and the
// control's drawing state: metrics, scaling, fonts (the inner drawer's when
// the style has none) and colours; icon masks and message icons still come
// from the inner drawer (a measuring drawer without one gives neutral
// answers). GetFont(-1) asks for the control's own font.
// Threads: the GUI thread.
class PaintContextDrawer : public YOffsetDrawer {
public:
    PaintContextDrawer(YDrawer* innerDrawer, YControl* control, YPoint at, int32_t width, int32_t height);

    YAlphaMask* GetIconMask(int32_t index) override;
    YBitmap* GetMessageIcon(int32_t kind) override;
    YFont* GetFont(int32_t index) override;
    uint32_t GetColor(int32_t index) override;
    uint32_t ApplyStateToColor(const uint32_t& colour) override;
    int32_t GetMetric(int32_t index) override;
    int32_t ScaleX(int32_t size) override;
    int32_t ScaleY(int32_t size) override;
    uint8_t GetState() override;
    void SetState(uint8_t state) override;

    // The control's per-type byte from its style; carried for the style's
    // painters.
    uint8_t typeByte = 0;
    YControl* control;
    uint8_t drawingState = 0;
    // The style instance of the control's window (null without a control).
    YStyleBase* style = nullptr;
};

// The painter of every native root window, OpenGL or software: it keeps
// each control's invalid rectangle and unites it, moved to window
// coordinates and cut to the root, into the root's own, so that the
// background under a control is painted again with it (a kept frame would
// otherwise show the control blended over its previous picture); it paints
// one control at a time through a PaintContextDrawer clipped to the
// rectangle: decoration, then content unless collapsed; controls of type
// "empty" are never painted.
// Threads: the GUI thread; AddInvalidRect under the paint lock.
class OpenGLWindowPainter : public YWindowPainter {
public:
    void SetContext(void* value) override { context = value; }
    void ControlArranged(YControl&) override {}
    bool AddInvalidRect(YControl& control, const YRect& rectangle) override;
    void PaintControl(YControl& control, const YRect& rectangle) override;
    YDrawer* CreatePaintContextDrawer(YControl& control) override;
    void DestroyPaintContextDrawer(YControl& control, YDrawer* drawer) override;
    void ArrangementDropped(YControl*) override {}

    void* context = nullptr;
    // Whether AddInvalidRect also unites into the root's rectangle.
    bool propagate = true;
};
