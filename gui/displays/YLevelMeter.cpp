#include "gui/displays/YLevelMeter.h"

#include <algorithm>
#include <string>

#include "core/YLabelRef.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YInputEvent.h"

int32_t YLevelMeterHost::GetLayoutNumber(int32_t i) const {
    static constexpr int32_t kDefaults[5] = {1, 0, 40, 80, 30};
    return i >= 0 && i < 5 ? kDefaults[i] : 0;
}

YLevelMeterChannel::YLevelMeterChannel(YControl* parent, const YString& id, YLevelMeter& owner)
    : YBarMeter(parent, id), meter(owner) {
    auto levelLayer = std::make_unique<YBarMeterLayer>();
    levelLayer->toSource = YValueLink<double>::To(&level);
    AddLayer(std::move(levelLayer));
    auto peakLayer = std::make_unique<YBarMeterLayer>();
    peakLayer->fromSource = YValueLink<double>::To(&level);
    peakLayer->toSource = YValueLink<double>::To(&peak);
    peakLayer->lowerColor = peakLayer->upperColor = 3;
    AddLayer(std::move(peakLayer));
}

int32_t YLevelMeterChannel::OnEvent(YInputEvent& event) {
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
        own->controlEvents[YControl::kDestroyedEvent].Disconnect(this);
        ForgetControls();
        delete own;
    }
}

YControl* YLevelMeter::CreateControl(YControl* container) {
    if (!container) return nullptr;
    panel = new YPanel(container, name, false);
    // The container may go first (the editor closes): the meter lets go.
    panel->controlEvents[YControl::kDestroyedEvent].ConnectMethod(this, &YLevelMeter::OnPanelDestroyed);
    BuildPanel(name);
    UpdateVisibility();
    return panel;
}

void YLevelMeter::BuildPanel(const YString& panelName) {
    const uint8_t flags = Flags();
    const int32_t n =
        source && source->GetChannelCount() == 1 ? 1 : (meters ? meters->GetMaxShownChannels() : 8);
    if (!panelName.IsEmpty())
        nameControl = new YStatic(panel, YString::Static("name"), YLabelRef(panelName, 25), false);
    if ((flags & YLevelMeterHost::kContentButton) && (n < 2 || !(flags & YLevelMeterHost::kChannelTexts))) {
        content = new YButton(panel, YString::Static("Content"), YLabelRef(YString::FromUtf8(" "), 24));
        content->clickEvent.ConnectMethod(this, &YLevelMeter::OnContentClick);
    }
    channels.clear();
    for (int32_t i = 0; i < n; ++i)
        channels.push_back(
            new YLevelMeterChannel(panel, YString::FromUtf8("Channel" + std::to_string(i)), *this));
}

void YLevelMeter::UpdateVisibility() {
    if (!panel) return;
    panel->SetVisible(IsShown());
    const bool horizontal = Flags() & YLevelMeterHost::kHorizontal;
    const int32_t sourceChannels = source ? source->GetChannelCount() : 0;
    const int32_t visible =
        std::max(0, std::min<int32_t>(std::min(sourceChannels, channelsToShow), int32_t(channels.size())));
    const int32_t length = std::max(kShortestPanel, kPixelsPerChannel * visible);
    // The bars' own extent across the channels.
    const int32_t across = 120;
    if (horizontal)
        panel->SetSize(std::max(panel->size.x, across), length);
    else
        panel->SetSize(length, std::max(panel->size.y, across));
    // The name and the button first, then the channels share the rest.
    int32_t offset = 0;
    if (nameControl) {
        nameControl->position = {0, 0};
        nameControl->SetSize(horizontal ? panel->size.x : length, 16);
        offset += 16;
    }
    if (content) {
        content->position = {0, offset};
        content->SetSize(horizontal ? panel->size.x : std::max(length, 100), 16);
        offset += 16;
    }
    const int32_t shownCount = std::max(visible, 1);
    for (int32_t i = 0; i < int32_t(channels.size()); ++i) {
        YLevelMeterChannel* c = channels[size_t(i)];
        c->SetVisible(i < channelsToShow && i < std::max(sourceChannels, 1));
        if (horizontal) {
            const int32_t h = (panel->size.y - offset) / shownCount;
            c->position = {0, offset + i * h};
            c->SetSize(panel->size.x, std::max(h - 2, 1));
        } else {
            const int32_t w = length / shownCount;
            c->position = {i * w, offset};
            c->SetSize(std::max(w - 2, 1), std::max(panel->size.y - offset, 1));
        }
    }
}

void YLevelMeter::OnPanelDestroyed(YControlRecord* record) {
    // A panel of an earlier container may go after this one is made.
    if (record && record->control == panel) ForgetControls();
}

void YLevelMeter::FollowPanelOnScreen() {
    if (panel) SetOnScreen(panel->IsVisibleInTree());
}

void YLevelMeter::ForgetControls() noexcept {
    panel = nullptr;
    nameControl = nullptr;
    content = nullptr;
    channels.clear();
}

void YLevelMeter::SetChannelValues(int32_t channel, double level, double peak) {
    if (channel < 0 || channel >= int32_t(channels.size())) return;
    YLevelMeterChannel* c = channels[size_t(channel)];
    c->level = std::clamp(level, 0.0, 1.0);
    c->peak = std::clamp(std::max(peak, level), 0.0, 1.0);
    c->InvalidateControl();
}

void YLevelMeter::Update() {
    if (!source) return;
    const int32_t c = source->GetChannelCount();
    if (c < 1) return;
    const uint8_t flags = Flags();
    const bool textFlag = flags & YLevelMeterHost::kTextFlag;
    if (c == 1) SetChannelValues(0, source->GetLevel(-1), source->GetPeak(-1));
    if ((flags & YLevelMeterHost::kContentButton) && content) {
        texts[0] = source->GetValueText(-1, secondKind, textFlag);
        content->SetCaption(texts[0], 0);
        content->InvalidateControl();
    }
    if (c >= 2) {
        // A source of fewer channels than controls has nothing for the rest.
        const int32_t n = std::min(c, int32_t(channels.size()));
        for (int32_t i = 0; i < n; ++i) SetChannelValues(i, source->GetLevel(i), source->GetPeak(i));
    }
    if (flags & YLevelMeterHost::kChannelTexts) {
        const int32_t n = std::min(c, int32_t(channels.size()));
        for (int32_t i = 0; i < n; ++i)
            channels[size_t(i)]->SetCaption(source->GetValueText(i, secondKind, textFlag), 0);
    }
}

void YLevelMeter::OnClick(bool ctrl) {
    if (!ctrl && meters)
        meters->ResetAllMeters();
    else
        Reset();
}

void YLevelMeter::OnContentClick(YClickRecord*) {
    OnClick(content && (content->GetModifierKeys() & kModifierCtrl));
}
