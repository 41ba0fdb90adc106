/*
 * Builds a panel of level bars for a source and keeps them current. CreateControl makes the panel,
 * BuildPanel fills it and UpdateVisibility sizes it; after that, Update copies levels, peaks and
 * texts from the source into the controls. The number of channel controls is fixed when the panel
 * is built, and later changes only show or hide them. The meter holds plain pointers to controls
 * that belong to the panel, so ForgetControls must clear them whenever the panel goes. Clicks on
 * bars, texts and the content button all end in OnClick.
 */
#include "gui/displays/YLevelMeter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/YLabelRef.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YInputEvent.h"
#include "gui/layouts/YObjectLayout.h"

// The layers link to the addresses of this channel's own level and peak, which SetChannelValues
// writes before it asks for a repaint.
YLevelMeterChannel::YLevelMeterChannel(YControl* parent, const YString& id, YLevelMeter& owner, bool texts,
                                       bool horizontal, int32_t font, int32_t width, int32_t height)
    : YBarMeter(parent, id, texts, horizontal, font, width, height), meter(owner) {
    auto levelLayer = std::make_unique<YBarMeterLayer>();
    levelLayer->toSource = YValueLink<double>::To(&level);
    AddLayer(std::move(levelLayer));
    auto peakLayer = std::make_unique<YBarMeterLayer>();
    // The second layer runs from the level up to the peak, which is why the peak must not lie
    // below the level; SetChannelValues sees to that.
    peakLayer->fromSource = YValueLink<double>::To(&level);
    peakLayer->toSource = YValueLink<double>::To(&peak);
    peakLayer->lowerColor = peakLayer->upperColor = 3;
    AddLayer(std::move(peakLayer));
    // The channel's text is a button at its end: a click on it resets too.
    clickEvent.ConnectMethod(this, &YLevelMeterChannel::OnTextClick);
}

void YLevelMeterChannel::OnTextClick(YClickRecord*) {
    // The click record is not used here, so the Ctrl state is asked of the control; OnEvent takes
    // it from the event instead.
    meter.OnClick((GetModifierKeys() & kModifierCtrl) != 0);
}

int32_t YLevelMeterChannel::OnEvent(YInputEvent& event) {
    // A left press is handled here and does not reach YBarMeter; other events pass on to it.
    if (event.Type == kLeftDown) {
        meter.OnClick((event.Modifiers & kModifierCtrl) != 0);
        return 1;
    }
    return YBarMeter::OnEvent(event);
}

YLevelMeter::YLevelMeter(const YString& meterName) : YMeterGraph(meterName) {}

YLevelMeter::~YLevelMeter() {
    // Its channels and button call back into this meter.
    if (YPanel* own = panel) {
        // Disconnecting comes first, so that deleting the panel does not call OnPanelDestroyed on
        // a meter that is going away. The local pointer keeps the address that ForgetControls
        // clears. If the container went first, panel is already null and nothing is deleted twice.
        own->controlEvents[YControl::kDestroyedEvent].Disconnect(this);
        ForgetControls();
        delete own;
    }
}

YControl* YLevelMeter::CreateControl(YControl* container) {
    if (!container) return nullptr;
    // The panel must be set before BuildPanel, which creates its controls inside it.
    panel = new YPanel(container, name, false);
    // The container may go first (the editor closes): the meter lets go.
    panel->controlEvents[YControl::kDestroyedEvent].ConnectMethod(this, &YLevelMeter::OnPanelDestroyed);
    BuildPanel(name);
    UpdateVisibility();
    return panel;
}

void YLevelMeter::BuildPanel(const YString& panelName) {
    const uint8_t flags = Flags();
    const bool horizontal = flags & YLevelMeterHost::kHorizontal;
    // Without an owner the default layout numbers apply, so a meter can be built on its own.
    const auto number = [&](int32_t i) {
        return meters ? meters->GetLayoutNumber(i) : YLevelMeterHost::DefaultLayoutNumber(i);
    };
    // A source with exactly one channel gets one control. Otherwise the owner's maximum is built,
    // or 8 without an owner, and UpdateVisibility hides what the source does not fill.
    const int32_t n =
        source && source->GetChannelCount() == 1 ? 1 : (meters ? meters->GetMaxShownChannels() : 8);
    // The name along the channels' start: at the left of horizontal bars,
    // above vertical ones.
    if (!panelName.IsEmpty()) {
        nameControl = new YStatic(panel, YString::Static("name"), YLabelRef(panelName, 25), false);
        nameControl->SetFont(number(0));
        if (horizontal) nameControl->minimalClientSize.x = number(3);
        (new YSideLayout(panel, horizontal ? 0 : 2))->Add(*nameControl);
    }
    // A single channel gets no text of its own, even with the flag set, so the content button can
    // show its value instead. With channel texts that button is left out.
    const bool channelTexts = n > 1 && (flags & YLevelMeterHost::kChannelTexts);
    if ((flags & YLevelMeterHost::kContentButton) && !channelTexts) {
        content = new YButton(panel, YString::Static("Content"), YLabelRef(YString::FromUtf8(" "), 24));
        content->SetBackgroundMode(false);
        content->SetFont(number(1));
        // Above or below vertical bars the button spans the panel, so it is at least as wide as
        // the shortest panel.
        const int32_t width = horizontal ? number(2) : std::max<int32_t>(number(2), kShortestPanel);
        content->minimalClientSize = YPoint{width, 16};
        content->clickEvent.ConnectMethod(this, &YLevelMeter::OnContentClick);
        (new YSideLayout(panel, horizontal ? 1 : 3))->Add(*content);
    }
    // The channels share the rest: stacked for horizontal bars, side by
    // side for vertical ones.
    auto* row = new YObjectLayout(panel, horizontal ? 1 : 0);
    // Drops pointers only; the vector does not own the controls.
    channels.clear();
    for (int32_t i = 0; i < n; ++i) {
        auto* channel = new YLevelMeterChannel(panel, YString::FromUtf8("Channel" + std::to_string(i)), *this,
                                               channelTexts, horizontal, number(1), number(2), 16);
        // A first setting by channelsToShow alone; UpdateVisibility also takes the source's
        // channel count into account.
        channel->SetVisible(i < channelsToShow);
        row->Add(*channel);
        channels.push_back(channel);
    }
}

void YLevelMeter::UpdateVisibility() {
    if (!panel) return;
    panel->SetVisible(IsShown());
    const bool horizontal = Flags() & YLevelMeterHost::kHorizontal;
    const int32_t sourceChannels = source ? source->GetChannelCount() : 0;
    // The smallest of what the source has, what is to be shown and what was built. Six channels
    // give a length of 300, two or fewer give 100. Without a source this is 0, yet the first
    // channel stays visible if channelsToShow allows it.
    const int32_t visible =
        std::max(0, std::min<int32_t>(std::min(sourceChannels, channelsToShow), int32_t(channels.size())));
    const int32_t length = std::max(kShortestPanel, kPixelsPerChannel * visible);
    if (horizontal)
        panel->SetSize(std::max(panel->size.x, kBarsAcross), length);
    else
        panel->SetSize(length, std::max(panel->size.y, kBarsAcross));
    // Channels the source does not have stay hidden as well.
    for (int32_t i = 0; i < int32_t(channels.size()); ++i)
        channels[size_t(i)]->SetVisible(i < channelsToShow && i < std::max(sourceChannels, 1));
    // Comes last, so that the layouts work with the new size and visibility.
    panel->Relayout();
}

void YLevelMeter::OnPanelDestroyed(YControlRecord* record) {
    // A panel of an earlier container may go after this one is made.
    if (record && record->control == panel) ForgetControls();
}

void YLevelMeter::FollowPanelOnScreen() {
    if (panel) SetOnScreen(panel->IsVisibleInTree());
}

// Deletes nothing. Afterwards the null panel, null button and empty channel list make Update and
// UpdateVisibility leave the controls alone.
void YLevelMeter::ForgetControls() noexcept {
    panel = nullptr;
    nameControl = nullptr;
    content = nullptr;
    channels.clear();
}

void YLevelMeter::SetChannelValues(int32_t channel, double level, double peak) {
    if (channel < 0 || channel >= int32_t(channels.size())) return;
    YLevelMeterChannel* c = channels[size_t(channel)];
    // The peak is raised to the level where needed: level 0.7 with peak 0.5 stores 0.7 for both.
    const double newLevel = std::clamp(level, 0.0, 1.0),
                 newPeak = std::clamp(std::max(peak, level), 0.0, 1.0);
    // A bar at rest, or moving by less than a pixel, paints nothing.
    const double extent = std::max(c->clientRect.Width(), c->clientRect.Height());
    // Rounds positions, not differences, so a slow drift is still painted once it reaches the next
    // pixel. At an extent of 200, going from 0.5 to 0.502 stays at pixel 100, and 0.504 then gives
    // 101.
    const auto pixel = [extent](double x) { return std::lrint(x * extent); };
    const bool moved = pixel(newLevel) != pixel(c->level) || pixel(newPeak) != pixel(c->peak);
    // Stored even when nothing is repainted, so that a later paint for another reason shows the
    // current values.
    c->level = newLevel;
    c->peak = newPeak;
    if (moved) c->InvalidateControl();
}

void YLevelMeter::ShowText(YButton& button, const YString& text) {
    // The same text again neither measures nor paints.
    if (button.GetLabel().GetText() == text) return;
    button.SetLabel(YLabelRef(text, 24));
    button.InvalidateControl();
}

void YLevelMeter::Update() {
    if (!source) return;
    const int32_t c = source->GetChannelCount();
    if (c < 1) return;
    const uint8_t flags = Flags();
    const bool textFlag = flags & YLevelMeterHost::kTextFlag;
    // A mono source is read as channel -1 but shown in control 0. SetChannelValues ignores the
    // call when no control exists.
    if (c == 1) SetChannelValues(0, source->GetLevel(-1), source->GetPeak(-1));
    if ((flags & YLevelMeterHost::kContentButton) && content) {
        texts[0] = source->GetValueText(-1, secondKind, textFlag);
        // The button's label, not its caption (a caption is a window's title band).
        ShowText(*content, texts[0]);
    }
    if (c >= 2) {
        // A source of fewer channels than controls has nothing for the rest.
        const int32_t n = std::min(c, int32_t(channels.size()));
        for (int32_t i = 0; i < n; ++i) SetChannelValues(i, source->GetLevel(i), source->GetPeak(i));
    }
    // The flag can be set although BuildPanel gave a lone channel no text, hence the null test on
    // each readout.
    if (flags & YLevelMeterHost::kChannelTexts) {
        const int32_t n = std::min(c, int32_t(channels.size()));
        for (int32_t i = 0; i < n; ++i)
            if (YButton* text = channels[size_t(i)]->GetReadout())
                ShowText(*text, source->GetValueText(i, secondKind, textFlag));
    }
}

void YLevelMeter::OnClick(bool ctrl) {
    // Without an owner a plain click resets this meter alone, as Ctrl does.
    if (!ctrl && meters)
        meters->ResetAllMeters();
    else
        Reset();
}

void YLevelMeter::OnContentClick(YClickRecord*) {
    // If the button has already been forgotten, this counts as a click without Ctrl.
    OnClick(content && (content->GetModifierKeys() & kModifierCtrl));
}
