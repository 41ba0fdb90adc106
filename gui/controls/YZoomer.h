#pragma once
#include <cstdint>

#include "gui/controls/YValueLink.h"
#include "gui/core/YControl.h"
#include "runtime/YEvent.h"

class YButton;
class YScrollBar;

// Edits a visible window (position and span) of a real range [min, max]: a
// scroll bar moves the window, icon buttons zoom in, out, to the whole range
// and lock the zoom. The bar works over 0 to 2^30 - 1 so that fine views of
// a real range still map to distinct bar positions. The change event runs at
// once. Threads: the GUI thread.
class YZoomer : public YControl {
public:
    // The buttons mask.
    static constexpr uint8_t kZoomIn = 1, kZoomOut = 2, kZoomDefault = 4, kZoomLock = 8, kAllButtons = 15;
    static constexpr int32_t kBarRange = (1 << 30) - 1;

    // orientation 1 horizontal, otherwise vertical.
    YZoomer(YControl* parent, const YString& id, int32_t orientation, double min, double max, uint8_t buttons,
            double minimumSpan);
    ~YZoomer() override;

    double GetMin() const noexcept { return rangeMin; }
    double GetMax() const noexcept { return rangeMax; }
    double GetPosition() const noexcept { return viewPosition.Get(); }
    double GetSpan() const noexcept { return viewSpan.Get(); }
    double GetMinimumSpan() const noexcept { return minimumSpan; }
    bool IsLocked() const noexcept { return viewLock.Get(); }
    YScrollBar& GetScrollBar() const noexcept { return *bar; }
    // The button by its id ("ZoomIn", "ZoomOut", "ZoomDefault", "ZoomLock"), or null.
    YButton* GetButton(const char* id) const;

    void Recompute(bool notify);
    void SetRange(double min, double max, double newPosition, double newSpan, bool notify);
    void ZoomIn(bool notify, bool force);
    void ZoomOut(bool notify, bool force);
    void ZoomInAt(double x, bool notify, bool force);
    void ZoomOutAt(double x, bool notify, bool force);
    // Line steps of the bar; negative steps go forward (the wheel's sign).
    void Scroll(int32_t steps, bool notify);
    void SetPositionLink(const YValueLink<double>& link, bool notify);
    void SetSpanLink(const YValueLink<double>& link, bool notify);
    void SetLockLink(const YValueLink<bool>& link, bool notify);

    void ReadAttributes(YXMLItem& element) override;
    void GetHelpEntry(YXMLItem& item) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

    double zoomFactor = 0.8;
    // The zoom steps fire the request events and leave the span to the owner.
    bool ownerZooms = false;
    // Repainted after each notified change.
    YControl* linkedControl = nullptr;
    YEvent<YControlRecord> zoomInRequested, zoomOutRequested;

private:
    void CreateChildren(bool horizontal, uint8_t buttons);
    void AddZoomButton(bool horizontal, const char* id, const char* icon, void (YZoomer::*handler)(),
                       bool switched);
    double Scale() const noexcept;
    void OnScrollBarChange(YControlRecord*);
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomDefault();
    void OnZoomLock();
    void RequestZoom(YEvent<YControlRecord>& request);

    double rangeMin, rangeMax, minimumSpan;
    YValueLink<double> viewPosition, viewSpan;
    YValueLink<bool> viewLock;
    YScrollBar* bar = nullptr;
};
