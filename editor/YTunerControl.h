#pragma once
#include <cstdint>
#include <memory>

#include "gui/core/YControl.h"

class YAudioPluginBase;
class YPolyTunerAnalyzer;
class YTunerDisplay;
class YTunerFeed;
class YTunerPitchTracker;
class YXMLItem;

// The description's tuner: a tuner display filling the control, with the
// single-note tracker and the string analysis it shows. They share the
// display's settings record.
// Threads: the GUI thread; the analyses are fed on the audio thread.
class YTunerControl : public YControl {
public:
    YTunerControl(YControl* parent, const YString& id);
    ~YTunerControl() override;

    // "notes": string notes, comma-separated, into the first notes of the
    // settings (only the parts present, at most six); "polytuner" 0 keeps
    // the display to the single note.
    void ReadTunerAttributes(YXMLItem& element);

    // Fed from the plug-in's capture of source slot + 1 from now on; a
    // second call moves the feed.
    void FeedFrom(YAudioPluginBase& plugin, int32_t slot);
    // Null while nothing feeds the tuner.
    YTunerFeed* GetFeed() const noexcept { return feed.get(); }

    YTunerDisplay& GetDisplay() const noexcept { return *display; }
    YTunerPitchTracker& GetTracker() const noexcept { return *tracker; }
    YPolyTunerAnalyzer& GetAnalyzer() const noexcept { return *analyzer; }

private:
    // Made before the display that reads them, gone after it.
    std::unique_ptr<YTunerPitchTracker> tracker;
    std::unique_ptr<YPolyTunerAnalyzer> analyzer;
    YTunerDisplay* display = nullptr;
    // Gone before the display and the analyses it registered.
    std::unique_ptr<YTunerFeed> feed;
};
