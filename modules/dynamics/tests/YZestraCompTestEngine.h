#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "io/xml/YXMLItem.h"
#include "modules/dynamics/YZestraComp.h"
#include "parameters/YStore.h"
#include "testing/YTestHostAdapter.h"

// A dynamics engine made by its catalogue factory and set up by the test host
// (48 kHz, stereo, blocks of up to 256 samples), with helpers that save and
// load its state the way the plug-in core does.
// Threads: the test's main thread.
namespace YZestraCompTestEngine {

class Engine {
public:
    Engine() {
        engine = static_cast<YZestraComp*>(CreateYZestraComp(nullptr));
        EXPECT_TRUE(adapter.Start(engine, 48000, 2, 2, 256));
    }

    YZestraComp& operator*() { return *engine; }
    YZestraComp* operator->() { return engine; }
    YTestHostAdapter& Host() { return adapter; }

    // The whole state as the locked store writes it.
    void Save(YXMLItem& tree) {
        YXMLStore store{YXMLStore::kWriting, &tree};
        EXPECT_TRUE(engine->GetStateStore().StoreLock(store));
    }
    bool Load(YXMLItem& tree) {
        YXMLStore store{0, &tree};
        return engine->GetStateStore().StoreLock(store);
    }

    // The engine's own parameters, from the General section on.
    std::vector<YAutomatable*> Parameters() {
        const std::vector<YAutomatable*>& own = engine->GetOwnParameters();
        size_t at = 0;
        while (at < own.size() && own[at] != &engine->Parameters().general) ++at;
        return std::vector<YAutomatable*>(own.begin() + std::ptrdiff_t(at), own.end());
    }

private:
    YTestHostAdapter adapter;
    YZestraComp* engine = nullptr;
};

// The store key of a parameter as a state writes it.
inline YString KeyOf(YAutomatable* parameter) {
    return static_cast<YParameter*>(parameter)->GetStoreKey(true, false);
}

} // namespace YZestraCompTestEngine
