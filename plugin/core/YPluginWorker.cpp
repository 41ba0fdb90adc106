#include "plugin/core/YPluginWorker.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace YPluginWorkerDetail {

// How soon work that found a lock busy is tried again.
constexpr std::chrono::milliseconds kRetryDelay{5};

thread_local bool tOnWorker = false;

struct Worker {
    // Held across a whole Join or Leave, starting and stopping included.
    std::mutex lifetime;
    // Guards the clients and is held while one runs its work.
    std::mutex clientsMutex;
    std::vector<YPluginWorker::Client*> clients;
    std::counting_semaphore<> wake{0};
    std::atomic<bool> stop{false};
    std::thread thread;

    void Run();
    // One pass over the clients; true when a client wants to run again.
    bool RunAsked();
};

// Never destroyed: a client asking during the library's static destruction
// finds it still there.
Worker& TheWorker() {
    static Worker* worker = new Worker;
    return *worker;
}

bool Worker::RunAsked() {
    bool again = false;
    std::lock_guard<std::mutex> guard(clientsMutex);
    for (YPluginWorker::Client* client : clients) {
        if (!client->asked.exchange(false, std::memory_order_acq_rel)) continue;
        if (!client->RunWork()) {
            // Kept for the next pass, which the retry delay brings.
            client->asked.store(true, std::memory_order_release);
            again = true;
        }
    }
    return again;
}

void Worker::Run() {
    tOnWorker = true;
    bool again = false;
    while (!stop.load()) {
        if (again)
            wake.try_acquire_for(kRetryDelay);
        else
            wake.acquire();
        if (stop.load()) break;
        again = RunAsked();
    }
}

} // namespace YPluginWorkerDetail

using namespace YPluginWorkerDetail;

void YPluginWorker::Join(Client& client) {
    Worker& w = TheWorker();
    std::lock_guard<std::mutex> life(w.lifetime);
    {
        std::lock_guard<std::mutex> guard(w.clientsMutex);
        if (std::find(w.clients.begin(), w.clients.end(), &client) == w.clients.end())
            w.clients.push_back(&client);
    }
    if (!w.thread.joinable()) {
        w.stop.store(false);
        w.thread = std::thread([&w] { w.Run(); });
    }
}

void YPluginWorker::Leave(Client& client) {
    Worker& w = TheWorker();
    std::lock_guard<std::mutex> life(w.lifetime);
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(w.clientsMutex);
        w.clients.erase(std::remove(w.clients.begin(), w.clients.end(), &client), w.clients.end());
        last = w.clients.empty();
    }
    if (!last || !w.thread.joinable()) return;
    w.stop.store(true);
    w.wake.release();
    w.thread.join();
    // A release the stopped thread did not take would wake the next one for nothing.
    while (w.wake.try_acquire()) {
    }
}

void YPluginWorker::Ask(Client& client) noexcept {
    if (!client.asked.exchange(true, std::memory_order_acq_rel)) TheWorker().wake.release();
}

void YPluginWorker::WaitForWork() {
    // A pass holds the clients' mutex for as long as it runs.
    std::lock_guard<std::mutex> guard(TheWorker().clientsMutex);
}

bool YPluginWorker::IsCurrentThread() noexcept {
    return tOnWorker;
}

namespace {
thread_local int32_t tCallerWaits = 0;
}

YPluginWorker::CallerWaits::CallerWaits() noexcept {
    ++tCallerWaits;
}

YPluginWorker::CallerWaits::~CallerWaits() {
    --tCallerWaits;
}

bool YPluginWorker::DoesCallerWait() noexcept {
    return tCallerWaits > 0;
}
