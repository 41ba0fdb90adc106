#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YParameterProxy.h"
#include "plugin/core/YTargetLinkOwner.h"
#include "plugin/midi/YParameterLink.h"
#include "runtime/YLock.h"

class YAudioPlugin;
struct YXMLStore;

// The owned, ordered list of parameter links of a multiparameter, a
// modulator or the parameter list, with the item lock that guards the list
// and the links' fields, and the optional 24 link range parameters through
// which hosts and other links reach the Value, MaxValue and Range of the
// first eight links. The first link is the one whose range
// UseFirstRange borrows. The plug-in's table maintenance resolves the links
// through YTargetLinkOwner; the link-range proxies read them through
// YLinkOwnerHook.
// Threads: the list changes on the UI thread under the item lock; the audio
// thread reads it only while it holds (tries) the same lock.
class YParameterLinkOwner : public YTargetLinkOwner, public YLinkOwnerHook {
public:
    explicit YParameterLinkOwner(YAudioPlugin* owner);
    YParameterLinkOwner(const YParameterLinkOwner&) = delete;
    YParameterLinkOwner& operator=(const YParameterLinkOwner&) = delete;
    virtual ~YParameterLinkOwner() = default;

    YAudioPlugin* GetOwner() const noexcept { return owner; }
    // Mutable: text requests of a const owner take it too.
    YCriticalSection& GetItemLock() const noexcept { return itemLock; }

    // --- The list (callers hold the item lock) ---
    int32_t GetLinkCount() const override { return int32_t(links.size()); }
    // Null outside 0 .. count - 1.
    YParameterLink* GetParameterLink(int32_t index) const noexcept;
    // YLinkOwnerHook: the same link.
    YParameterLink* GetLink(int32_t index) const override { return GetParameterLink(index); }
    YParameterLink* GetFirstLink() const noexcept { return links.empty() ? nullptr : links.front().get(); }
    // Appends a new link of the owner plug-in and returns it.
    YParameterLink& AddLink();
    void RemoveLink(int32_t index);
    // Deletes every link.
    void ClearLinks() noexcept;

    // Writing: one sub-item named "Parameter" per link, in order. Reading:
    // the list is replaced by one new link per such sub-item, in document
    // order. A link whose expression does not parse keeps it trivial; the
    // first such fault is rethrown after every link is read, so one bad text
    // loses nothing else. Takes the item lock. UI thread.
    void StoreLinks(YXMLStore& store);
    // Every link looks its row up again by name. Under the item lock.
    void ResolveTargets();
    // After a load of the list: the owner's own binding of its links (a
    // multiparameter derives its stepped options from their targets).
    virtual void BindLinks() {}

    // --- The owner's own presets: its links. UI thread ---
    // Writes the links into the preset's element; true.
    bool SavePreset(YXMLStore& store);
    // Replaces the links by the preset's under the plug-in's parameter and
    // ramp locks (the audio thread passes dry meanwhile), binds them, then
    // shows the names it had to replace. A fault keeps the links read
    // before it and is never thrown; true.
    bool LoadPreset(YXMLStore& store);

    // --- Link range parameters. UI thread, during the owner's initialisation ---
    // Creates the 24 range parameters when they are wanted
    // (parameterRangesEnabled or the process-wide "ACM" switch) and none
    // exist, destroys them when not wanted; true when it did either.
    bool UpdateRangeParameters();
    bool HasRangeParameters() const noexcept { return !rangeParameters.IsEmpty(); }
    // Before the plug-in's reinitialisation: parameterRangesEnabled stays on
    // only when the outermost plug-in finds one of the range parameters
    // controlled, so that the next UpdateRangeParameters drops unused ones;
    // true when it switched them off. Nothing without range parameters. UI
    // thread, with the table intact.
    virtual bool Shutdown();
    // Link 0 .. 7, kind YLinkTargetProxy::kValue, kMaxValue or kRange; null
    // when the range parameters do not exist.
    YLinkTargetProxy* GetRangeParameter(int32_t link, int32_t kind) const noexcept {
        return rangeParameters.Get(link, kind);
    }
    // "ParameterRangesEnabled": the owner shows its link ranges as parameters.
    bool parameterRangesEnabled = true;

    // --- YTargetLinkOwner ---
    Kind GetLinkOwnerKind() const override { return kLinks; }
    YLock* GetLinkLock() override { return &itemLock; }
    Link& GetLink(int32_t index) override { return links[size_t(index)]->GetTargetRecord(); }

protected:
    // Owners with fields of their own per link (bank values) add them here
    // after the link's own attributes.
    virtual void StoreLinkExtras(YParameterLink&, YXMLStore&) {}

private:
    YAudioPlugin* owner;
    std::vector<std::unique_ptr<YParameterLink>> links;
    mutable YCriticalSection itemLock;
    YLinkTargetProxySet rangeParameters;
};
