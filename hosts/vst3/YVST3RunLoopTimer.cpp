/*
 * Runs a callback from a timer on the host's Linux run loop, through a reference-counted handler
 * that the loop calls. Start asks the offered objects in order for a loop and keeps the first that
 * accepts the handler; Stop undoes this and also runs first in Start and in the destructor. loop
 * and handler are set together and cleared together, so a non-null loop means that a registration
 * stands.
 */
#include "hosts/vst3/YVST3RunLoopTimer.h"

#include <atomic>

#include "core/YException.h"
#include "hosts/vst3/YVST3Editor.h"

class YVST3RunLoopTimer::Handler final : public vst3::Linux::ITimerHandler {
public:
    explicit Handler(YVST3RunLoopTimer* owner) noexcept : owner(owner) {}

    vst3::tresult queryInterface(const vst3::TUID iid, void** object) override {
        if (!object) return vst3::kInvalidArgument;
        *object = nullptr;
        if (!vst3::SameUid(iid, vst3::Linux::ITimerHandler::iid) && !vst3::SameUid(iid, vst3::FUnknown::iid))
            return vst3::kNoInterface;
        *object = static_cast<vst3::Linux::ITimerHandler*>(this);
        addRef();
        return vst3::kResultOk;
    }
    uint32_t addRef() override { return ++references; }
    uint32_t release() override {
        const uint32_t left = --references;
        if (left == 0) delete this;
        return left;
    }
    void onTimer() override {
        if (owner) GuardBorder("YVST3RunLoopTimer::onTimer", [&] { owner->onTimer(); });
    }
    // A run loop that still calls after the stop reaches nobody.
    void Orphan() noexcept { owner = nullptr; }

private:
    std::atomic<uint32_t> references{1};
    YVST3RunLoopTimer* owner;
};

namespace {

vst3::Linux::IRunLoop* RunLoopOf(vst3::FUnknown* object) {
    void* found = nullptr;
    if (!object || object->queryInterface(vst3::Linux::IRunLoop::iid.data(), &found) != vst3::kResultOk)
        return nullptr;
    return static_cast<vst3::Linux::IRunLoop*>(found);
}

} // namespace

YVST3RunLoopTimer::YVST3RunLoopTimer(std::function<void()> callback) : onTimer(std::move(callback)) {}

YVST3RunLoopTimer::~YVST3RunLoopTimer() {
    Stop();
}

bool YVST3RunLoopTimer::Start(std::initializer_list<vst3::FUnknown*> offers,
                              vst3::Linux::TimerInterval interval) {
    Stop();
    auto* made = new Handler(this);
    // Each candidate comes with a reference to give back: a refusing loop is released at once, the
    // accepting one is kept in loop until Stop.
    const auto tryLoop = [&](vst3::Linux::IRunLoop* candidate) {
        if (!candidate) return false;
        if (candidate->registerTimer(made, interval) != vst3::kResultOk) {
            candidate->release();
            return false;
        }
        loop = candidate;
        handler = made;
        return true;
    };
    for (vst3::FUnknown* offer : offers)
        if (tryLoop(RunLoopOf(offer))) return true;
    if (tryLoop(YVST3ContextRunLoop::Acquire())) return true;
    // No loop took the handler, so this drops its first and last reference and deletes it.
    made->release();
    return false;
}

void YVST3RunLoopTimer::Stop() noexcept {
    if (!loop) return;
    // Cut off before unregisterTimer, so that a tick arriving during that call already finds no
    // owner.
    handler->Orphan();
    loop->unregisterTimer(handler);
    handler->release();
    handler = nullptr;
    loop->release();
    loop = nullptr;
}
