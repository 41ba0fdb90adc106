/*
 * Checks the built shared library from the outside. One test reads its dynamic symbol table
 * through nm and compares the exported names with a fixed set; the other loads it with dlopen and
 * makes the entry, factory, release and exit calls in a host's order. Both find the binary through
 * YTestPluginBinaryPath.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "hosts/vst3/YVST3Interfaces.h"
#include "testing/YTestPaths.h"

// The built bundle as a host sees it.

namespace {
// Collects the command's standard output in chunks until fread returns 0. A failed popen gives an
// empty string, just like a command that prints nothing, so callers judge by the text alone.
std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}
} // namespace

TEST(YVST3ModuleTests, TheLibraryExportsOnlyTheEntryPoints) {
    const std::string listing =
        RunCommand(std::string("nm -D --defined-only '") + YTestPluginBinaryPath() + "'");
    ASSERT_FALSE(listing.empty());
    std::set<std::string> exported;
    std::istringstream lines(listing);
    // A line of nm for a defined symbol has three fields, so reading by whitespace keeps them in
    // step.
    std::string address, kind, name;
    while (lines >> address >> kind >> name) exported.insert(name);
    // The VST2 entry points share the library.
    std::set<std::string> expected = {"GetPluginFactory",
                                      "ModuleEntry",
                                      "ModuleExit",
                                      "InitDll",
                                      "ExitDll",
                                      "YVST3DispatchCreateInstance",
                                      "VSTPluginMain",
                                      "MAIN",
                                      "main",
                                      "YVST2DispatchCreateInstance"};
    // Until the component is linked in, its creation entry is a weak reference, not an export.
    const std::string undefined =
        RunCommand(std::string("nm -D --undefined-only '") + YTestPluginBinaryPath() + "'");
    // nm marks an undefined weak symbol with a lower-case w.
    if (undefined.find("w YVST3DispatchCreateInstance") != std::string::npos)
        expected.erase("YVST3DispatchCreateInstance");
    EXPECT_EQ(exported, expected);
}

TEST(YVST3ModuleTests, AHostLoadsTheModuleAndReadsItsClass) {
    // RTLD_NOW resolves every function at load, so a missing symbol fails here with dlerror's text
    // and not at a later call.
    void* library = dlopen(YTestPluginBinaryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(library, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(library, "ModuleExit"));
    auto getFactory = reinterpret_cast<vst3::IPluginFactory* (*)()>(dlsym(library, "GetPluginFactory"));
    ASSERT_TRUE(entry && exit && getFactory);
    ASSERT_TRUE(entry(library));
    vst3::IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    void* obj = nullptr;
    // A successful query hands out a reference of its own, which factory3 gives back below.
    ASSERT_EQ(factory->queryInterface(vst3::IPluginFactory3::iid.data(), &obj), vst3::kResultOk);
    auto* factory3 = static_cast<vst3::IPluginFactory3*>(obj);
    vst3::PClassInfoW info{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &info), vst3::kResultOk);
    EXPECT_EQ(std::u16string(info.name), u"OstrelCompressor");
    EXPECT_EQ(std::u16string(info.sdkVersion), u"VST 3.6.5");
    factory3->release();
    // A count of 0 shows that no reference is left. This must come before dlclose, which may unmap
    // the factory's code.
    EXPECT_EQ(factory->release(), 0u);
    EXPECT_TRUE(exit());
    dlclose(library);
}
