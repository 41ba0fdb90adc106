/*
 * Builds a tuner from a display and the two analyses it shows, and reads its options from the
 * description's XML. All three work on the one settings record that the display supplies, so a
 * change to the notes reaches the analyses without copying. Audio arrives only after FeedFrom has
 * made a feed.
 */
#include "editor/YTunerControl.h"

#include <algorithm>
#include <string>

#include "core/YHashedString.h"
#include "dsp/YTunerPitchAnalysis.h"
#include "editor/YTunerFeed.h"
#include "gui/dialogs/YTunerDisplay.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"

YTunerControl::YTunerControl(YControl* parent, const YString& id)
    : YControl(parent, id), tracker(std::make_unique<YTunerPitchTracker>()),
      analyzer(std::make_unique<YPolyTunerAnalyzer>()) {
    display = new YTunerDisplay(this, YString::Static("Display"), analyzer.get(), tracker.get());
    // The record comes from the display, so the analyses can be given it only once the display
    // exists.
    tracker->Settings = display->Settings;
    analyzer->Settings = display->Settings;
    SetClientLayoutControl(display);
}

// The feed leaves its slot first; the display goes with the children,
// before the analyses it reads.
YTunerControl::~YTunerControl() {
    feed.reset();
    // Deleted here because the base class's destructor runs only after the members, and with them
    // the analyses, are gone.
    delete display;
}

void YTunerControl::FeedFrom(YAudioPluginBase& plugin, int32_t slot) {
    // The old feed gives up its slot before the new one is made. If making the new one throws, the
    // tuner is left without a feed.
    feed.reset();
    feed = std::make_unique<YTunerFeed>(plugin, slot, *display);
}

void YTunerControl::ReadTunerAttributes(YXMLItem& element) {
    YPitchDetectionSettings& settings = *display->Settings;
    if (const YXMLAttribute* notes = element.FindAttribute(YHashedString("notes"))) {
        const std::string text = notes->GetValue().GetString().ToUtf8();
        size_t start = 0;
        // An empty part keeps its string's note but still counts: "40,,50" sets Note[0] to 40 and
        // Note[2] to 50 and leaves Note[1] alone.
        for (int32_t i = 0; i < 6 && start <= text.size(); ++i) {
            const size_t end = std::min(text.find(',', start), text.size());
            const std::string part = text.substr(start, end - start);
            if (!part.empty()) {
                try {
                    // The notes the tuner's own settings take: -1 (no string) .. 127.
                    settings.Note[i] = std::clamp(std::stoi(part), -1, 127);
                } catch (const std::exception&) {
                    // Reached for text without a leading number and for numbers too large for an
                    // int; 200 is merely clamped to 127.
                    settings.Note[i] = 0;
                }
            }
            if (end == text.size()) break;
            start = end + 1;
        }
        // The analyzer's factors are worked out anew, since the notes changed in the shared record
        // behind its back.
        analyzer->UpdateFrequencyFactors();
    }
    // A missing attribute counts as 0 and also gives the single-note view.
    const YXMLAttribute* poly = element.FindAttribute(YHashedString("polytuner"));
    if (!poly || poly->GetValue().GetInt() == 0)
        display->Flags |= YTunerDisplay::kMonoViewOnly;
    else
        display->Flags &= uint8_t(~YTunerDisplay::kMonoViewOnly);
}
