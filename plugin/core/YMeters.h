#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "dsp/YMeterGraphBase.h"
#include "io/xml/YXMLItem.h"
#include "plugin/core/YMeterDisplay.h"
#include "plugin/core/YMeterGate.h"
#include "plugin/core/YMeterPitch.h"
#include "plugin/core/YMeterSettings.h"
#include "runtime/YLock.h"

class YControl;
struct YXMLStore;

// Makes the level meter of a level source: the editor's maker
// (editor/meters) makes the bars of a YUnitLevelMeter.
// Threads: UI.
class YLevelMeterMaker {
public:
    virtual std::unique_ptr<YMeterGraphBase> MakeLevelMeter(const YString& name, YDSPUnit& unit) = 0;

protected:
    ~YLevelMeterMaker() = default;
};

// The holder of a level source that asked the meters for a level meter.
// Threads: UI.
class YLevelMeterClient {
public:
    // The meter is made and held by the meters; its released event says
    // when it goes.
    virtual void OnLevelMeterMade(YMeterGraphBase& meter) = 0;

protected:
    ~YLevelMeterClient() = default;
};

// A control the meters look at or repaint; the editor implements it.
// Threads: UI.
class YMetersView {
public:
    virtual ~YMetersView() = default;
    // The control has a positive size and is visible in its tree.
    virtual bool IsShownNow() const = 0;
    virtual void Invalidate() = 0;
};

// The measuring-display host of a module or modulator: it owns the level
// sources, meter graphs and value displays registered with it, sets them up
// for the owner's channels and rate, stores their settings with its own, and
// tells the audio thread whether each is to be fed now. Its parts: the
// settings (YMeterSettings), the switches that open its feeding (YMeterGate)
// and the pitch tracker of the time base (YMeterPitch).
// Threads: registration, Setup, Store and Update on the UI thread (Update in
// the owner's update step); Reset takes the owner's lock, waiting; the two
// processing conditions on the audio thread read atomics only.
class YMeters : public YLevelMeterHost, public YMeterFeedHost {
public:
    // Capability flags.
    static constexpr uint8_t kOffersDetectSecondsPerPixel = 0x01;
    static constexpr uint8_t kOffersTempoSync = 0x02;
    // Stored-key flags: Mode is stored (with a mode control).
    static constexpr uint8_t kStoreMode = 0x08;

    YMeters();
    YMeters(const YMeters&) = delete;
    YMeters& operator=(const YMeters&) = delete;
    ~YMeters() override;

    // Each takes ownership; null is ignored.
    void AddTimeGraph(YDSPUnit* source);
    void AddGraph(YMeterDisplay* graph);
    void AddDisplay(YMeterDisplay* display);
    // Asks for a level meter named name over unit, one of these meters'
    // level sources: the editor makes it when its container opens (at once
    // while one is open) and the client hears of it.
    void RequestLevelMeter(const YString& name, YDSPUnit& unit, YLevelMeterClient& client);
    // Makes the level meters asked for and not yet made.
    void MakeLevelMeters(YLevelMeterMaker& maker);
    // Takes the level meter; it gets its control at once when a container
    // is attached, else when one is.
    void AddLevelMeter(std::unique_ptr<YMeterGraphBase> meter);
    // The editor's container opening: the maker makes the level meters
    // asked for (when given), and every level meter makes its panel in the
    // container. Closing: the panels go with the container, the meters stay.
    void AttachContainer(YControl* container, YLevelMeterMaker* maker = nullptr);
    void DetachContainer() noexcept;
    YControl* GetContainer() const noexcept { return container; }
    int32_t GetLevelMeterCount() const noexcept { return int32_t(levelMeters.size()); }
    YMeterGraphBase& GetLevelMeter(int32_t index) { return *levelMeters[size_t(index)]; }

    // What the level meters read of their meters.
    void ResetAllMeters() override { Reset(); }
    uint8_t GetDisplayFlags() const override { return settings.displayFlags; }
    int32_t GetLayoutNumber(int32_t i) const override { return i >= 0 && i < 5 ? settings.layout[i] : 0; }
    int32_t GetMaxShownChannels() const override { return maxShownChannels; }
    // Every graph's and display's released event runs, then all registered
    // objects are deleted.
    void ReleaseAll();

    void Setup(int32_t channelCount, double sampleRate);
    void SetSampleRate(double sampleRate);
    void Reset();
    void Update();
    // Audio thread.
    bool ShouldProcessShownGraph(const YMeterFeedTarget* graph) const noexcept override;
    bool ShouldProcessGraph(const YMeterFeedTarget* display) const noexcept override;
    // Audio thread: whether a meter source's level graph or value display
    // makes it feed now (the meters of each found through its link).
    static bool ShouldFeed(const YMeterFeedTarget* graph, const YMeterFeedTarget* display) noexcept;
    // Audio thread: whether any graph or display may be fed now; false lets
    // a block skip the meters and their lock altogether.
    bool IsFeeding() const noexcept { return gate.IsOpen(); }
    void Store(YXMLStore& store);

    // An editor's displays attaching (on) and going (off): the meters feed
    // only while attached, and attaching resets every source and graph, so
    // that nothing from before shows. UI thread, not holding the owner's lock.
    void SetActive(bool on);
    void SetEnabled(bool on) noexcept { gate.SetEnabled(on); }
    void SetProcessHidden(bool on) noexcept { gate.SetProcessHidden(on); }
    void SetFrozen(bool on) noexcept { gate.SetFrozen(on); }
    void SetDetachedView(bool present) noexcept { gate.SetDetachedView(present); }
    bool IsShown() const noexcept { return gate.IsShown(); }
    bool IsActive() const noexcept { return gate.IsActive(); }

    int32_t GetTimeGraphCount() const noexcept { return int32_t(levelSources.size()); }
    int32_t GetGraphCount() const noexcept { return int32_t(graphs.size()); }
    int32_t GetDisplayCount() const noexcept { return int32_t(displays.size()); }
    double GetSampleRate() const noexcept { return sampleRate; }
    int32_t GetChannelCount() const noexcept { return channels; }
    int32_t GetSamplesPerPixel() const noexcept { return samplesPerPixel; }
    // Read by the editor's displays, set by the owner, the editor and a load.
    YMeterSettings& Settings() noexcept { return settings; }
    // The tracker with kOffersDetectSecondsPerPixel; the owner hands it in.
    YMeterPitch& Pitch() noexcept { return pitch; }

    // Set by the owner.
    YMetersView* repaintFirst = nullptr;
    YMetersView* repaintSecond = nullptr;
    YMetersView* modeControl = nullptr;
    YLock* ownerLock = nullptr;
    uint8_t capabilities = 0;
    uint8_t storedKeys = 0x1f;
    bool storeTimeGraphStatic = true;
    int32_t maxShownChannels = 8;
    // The first channel the graphs show; Setup holds it to the channels.
    int32_t firstShownChannel = 0;
    YString name;

    // The mode byte in use: the settings' own unless the owner points it at
    // its own.
    std::atomic<uint8_t*> mode;
    // What the level sources read of the meters: refreshed by SetSampleRate.
    YMeterHost host;

private:
    void Invalidate();

    YMeterSettings settings;
    YMeterGate gate;
    YMeterPitch pitch;
    double sampleRate = 0;
    int32_t channels = 2;
    int32_t samplesPerPixel = 0;
    std::vector<std::unique_ptr<YDSPUnit>> levelSources;
    std::vector<std::unique_ptr<YMeterDisplay>> graphs;
    std::vector<std::unique_ptr<YMeterDisplay>> displays;
    std::vector<std::unique_ptr<YMeterGraphBase>> levelMeters;
    struct LevelMeterRequest {
        YString name;
        YDSPUnit* unit;
        YLevelMeterClient* client;
    };
    std::vector<LevelMeterRequest> requests;
    YControl* container = nullptr;
    // The maker of the open container's editor, kept while it is open.
    YLevelMeterMaker* maker = nullptr;
    // Settings loaded while inactive, written back unchanged.
    YXMLItem keptSettings;
    bool settingsKept = false;
};

// Four reals under name + (first + i): written when 1e-10 or more from the
// default; read from a sub-item's required "value", else the attribute, else
// the default.
void StoreIndexedReals(YXMLStore& store, double* values, const char* name, int32_t first,
                       double defaultValue);
