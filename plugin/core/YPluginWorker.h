#pragma once
#include <atomic>
#include <cstdint>

namespace YPluginWorkerDetail {
struct Worker;
}

// The process-wide thread of the plug-ins for work a block asks for that
// must not wait for a host's UI thread (a crossover design) or that a host
// which gives no UI-thread timer would never run (the set-up a design's
// latency needs). One for all instances: a session holds dozens, and the
// work is rare and short. Its work never calls into a host and never waits
// for a lock: what finds a lock busy is tried again a few milliseconds
// later. So stopping it, or leaving it, waits at most for one chunk of work
// that runs to its end, whatever locks the host or the audio thread hold.
// The thread runs while a client is joined and is joined when the last one
// leaves, on the host's thread while the library is loaded, never from
// static destructors.
// Threads: Join and Leave on the UI thread (never the worker's); Ask from
// any thread (on the audio thread it never allocates or waits); a client's
// RunWork on the worker.
class YPluginWorker {
public:
    // What an instance leaves to the worker: nothing (no host interface, or
    // on its way out), the designs, or the designs and the set-ups they need
    // (a host that gives no UI-thread timer).
    static constexpr uint8_t kUnused = 0;
    static constexpr uint8_t kDesigns = 1;
    static constexpr uint8_t kSetUps = 2;

    class Client {
    public:
        // The work asked for; false to be run again a few milliseconds later
        // (a lock was busy).
        virtual bool RunWork() noexcept = 0;

    protected:
        ~Client() = default;

    private:
        friend struct YPluginWorkerDetail::Worker;
        friend class YPluginWorker;
        std::atomic<bool> asked{false};
    };

    // Adds a client, starting the thread with the first.
    static void Join(Client& client);
    // Removes a client after any of its work running now, stopping the thread
    // with the last.
    static void Leave(Client& client);
    // Asks for the client's RunWork on the worker; a client asked already
    // wakes nothing.
    static void Ask(Client& client) noexcept;
    // Returns once no work runs that began before the call: what turns work
    // off (a flag its RunWork reads) and then calls this knows that none of
    // it runs any more.
    static void WaitForWork();
    // Whether the calling thread is the worker.
    static bool IsCurrentThread() noexcept;

    // Held on a host's thread through a call whose answer needs the work
    // done (a state load that reports its latency before it returns): work
    // asked for meanwhile is done on this thread instead of the worker's.
    class CallerWaits {
    public:
        CallerWaits() noexcept;
        ~CallerWaits();
        CallerWaits(const CallerWaits&) = delete;
        CallerWaits& operator=(const CallerWaits&) = delete;
    };
    static bool DoesCallerWait() noexcept;
};
