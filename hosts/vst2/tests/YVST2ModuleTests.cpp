// The built shared library as a VST2 host loads it from ~/.vst: the three
// entry names, and the product's effect made, run and closed through them.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hosts/vst2/tests/YVST2TestHost.h"
#include "testing/YTestPaths.h"

namespace {

class YVST2Library {
public:
    // RTLD_NOW resolves the symbols while loading, so a missing one fails here and dlerror() can
    // name it. RTLD_LOCAL keeps the library's names out of later lookups by others.
    YVST2Library() : handle(dlopen(YTestPluginBinaryPath().c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~YVST2Library() {
        if (handle) dlclose(handle);
    }
    // Null when the name is not exported. Check handle first: on Linux a null handle makes dlsym
    // search the running program, where "main" could be found.
    YVST2TestHost::Host::Entry Find(const char* name) const {
        return reinterpret_cast<YVST2TestHost::Host::Entry>(dlsym(handle, name));
    }
    void* handle;
};

} // namespace

TEST(YVST2ModuleTests, EntryNamesAreOneFunction) {
    // Declared before the host, so it is unloaded last: closing an effect runs code inside the
    // library.
    YVST2Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    const auto entry = library.Find("VSTPluginMain");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(library.Find("MAIN"), entry);
    EXPECT_EQ(library.Find("main"), entry);
    EXPECT_EQ(entry(nullptr), nullptr) << "no host, no effect";
    YVST2TestHost::Host host;
    // The callback answers audioMasterVersion with this. The effect does not exist yet, so the
    // callback finds the host through Constructing().
    host.version = 0;
    EXPECT_EQ(host.CreateThrough(entry), nullptr) << "a host without a version";
}

TEST(YVST2ModuleTests, ProductEffectRunsThroughTheEntry) {
    YVST2Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    YVST2TestHost::Host host;
    vst2::AEffect* effect = host.CreateThrough(library.Find("VSTPluginMain"));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->magic, vst2::kEffectMagic);
    EXPECT_EQ(effect->uniqueID, vst2::FourCharacters('O', 's', 't', 'C'));
    EXPECT_EQ(host.Text(vst2::effGetEffectName), "OstrelCompressor");
    EXPECT_EQ(host.Text(vst2::effGetVendorString), "QuorvaneDigital");
    EXPECT_EQ(host.Text(vst2::effGetProductString), "OstrelCompressor");
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    host.Start();
    // The buffers hold the host's default 4096 samples, so the 512 used below fit.
    host.SizeBuffers(effect->numInputs, effect->numOutputs);
    for (int32_t i = 0; i < 512; ++i)
        host.In(0)[size_t(i)] = host.In(1)[size_t(i)] = 0.3f * std::sin(0.05f * i);
    host.Process(512);
    bool finite = true;
    for (int32_t i = 0; i < 512; ++i) finite = finite && std::isfinite(host.Out(0)[size_t(i)]);
    EXPECT_TRUE(finite);
    void* data = nullptr;
    const intptr_t size = host.Dispatch(vst2::effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    // The effect's own block goes straight back, with no copy between.
    EXPECT_EQ(host.Dispatch(vst2::effSetChunk, 0, size, data), 1);
    host.Close();
}
