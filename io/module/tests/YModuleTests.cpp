/*
 * Checks how named modules are created, shared, counted and destroyed through the registry, and
 * that the process-wide globals and fonts come and go with them. The fixture swaps in its own
 * factory, clears the embedded data, and afterwards puts back the factory, library handle,
 * embedded data and floating-point modes. The test modules bump shared counters, which lets a test
 * tell a creation from a look-up. A test has to give up its modules before it ends, because the
 * registry outlives it and the fixture reports leftovers. Thread counts and the program path come
 * from /proc, so the tests need Linux.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <xmmintrin.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "io/module/YGlobalRegistry.h"
#include "io/module/YModule.h"
#include "io/resources/YFontLibrary.h"
#include "platform/Module.h"
#include "platform/Threads.h"
#include "runtime/YThread.h"
#include "testing/YExpectThrows.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YModuleTestsDetail {

// Bits 15 and 6 (0x8000 and 0x40) of the MXCSR register, which each thread has for itself:
// denormal results become zero, and denormal operands are read as zero.
constexpr unsigned kModuleFlushToZero = 1u << 15;
constexpr unsigned kModuleDenormalsAreZero = 1u << 6;

// Atomic because modules are also built and released on other threads. SetUp zeroes the first two;
// the font counters are zeroed by the test that installs the hooks.
std::atomic<int32_t> constructed{0};
std::atomic<int32_t> destroyed{0};
std::atomic<int32_t> fontStarts{0};
std::atomic<int32_t> fontStops{0};

class TrackedModule : public YModule {
public:
    TrackedModule() { ++constructed; }
    ~TrackedModule() override { ++destroyed; }
};

YModule* MakeTracked(const YString& name) {
    auto* module = new TrackedModule;
    module->SetName(name);
    return module;
}

// The folder name is set before the registry gets the module, so a test can check that the later
// initialization leaves it alone.
YModule* MakeWithOwnFolder(const YString& name) {
    YModule* module = MakeTracked(name);
    module->SetDataFolderName(YString("Custom"));
    return module;
}

class FailingModule : public YModule {
public:
    // The YModule base is complete when this throws, so the base destructor runs and
    // ~FailingModule does not.
    FailingModule() { ThrowYException(YString("WinSock could not be initialized."), YException::kNetwork); }
};

YModule* MakeFailing(const YString&) {
    return new FailingModule;
}

// Reports through stderr because it is destroyed in a child process, whose counters the parent
// cannot read.
class LoudModule : public YModule {
public:
    ~LoudModule() override { std::fputs("module destroyed\n", stderr); }
};

YModule* MakeLoud(const YString& name) {
    auto* module = new LoudModule;
    module->SetName(name);
    return module;
}

struct ModulePoolTask : YThreadPoolTask {
    std::atomic<int32_t> runs{0};
    void Run(YThreadPool&, YThreadPoolWorker&) override { ++runs; }
};

int32_t ProcessThreadCount() {
    int32_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Low byte first whatever the host's byte order: 258 (0x102) gives the bytes 2, 1, 0, 0.
std::string ModuleWord32(uint32_t value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// A resource library holding one resource of the given name and bytes.
std::string ModuleLibraryBytes(const std::string& name, const std::string& data) {
    // The library is three 32-bit words (0, length of the XML, length of the data), then the XML,
    // then the data. For "file bytes" the third word and the size attribute are both 10.
    const std::string definitions = "<r><resources><resource id=\"" + name + "\" offset=\"0\" size=\"" +
                                    std::to_string(data.size()) + "\"/></resources></r>";
    return ModuleWord32(0) + ModuleWord32(uint32_t(definitions.size())) +
           ModuleWord32(uint32_t(data.size())) + definitions + data;
}

// Modules of the test's own factory, on a fresh set of user folders; every
// test leaves the registry empty and the creating thread's modes as they were.
class YModuleTests : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(YModuleRegistry::Count(), 0);
        savedFactory = YModuleRegistry::SetModuleFactory(&MakeTracked);
        savedHandle = YModule::GetLibraryModuleHandle();
        savedEmbedded = GetEmbeddedData();
        GetEmbeddedData() = YEmbeddedData();
        savedModes = _mm_getcsr();
        constructed = destroyed = 0;
    }
    void TearDown() override {
        _mm_setcsr(savedModes);
        // Tests point the embedded data at strings local to their bodies, which are gone by now;
        // restoring the saved value drops those pointers.
        GetEmbeddedData() = savedEmbedded;
        YModule::SetLibraryModuleHandle(savedHandle);
        YModuleRegistry::SetModuleFactory(savedFactory);
        YFontLibrary::SetHooks(nullptr, nullptr);
        EXPECT_EQ(YModuleRegistry::Count(), 0);
        EXPECT_FALSE(YGlobalRegistry::Get().IsEventLockSwitchedOn());
    }

    // Gives up a module that nobody holds a reference to.
    static void Discard(YModule* module) {
        // A release at count 0 does nothing, so the count is first raised to 1; the release then
        // brings it to 0 and destroys the module. The pointer is dead afterwards.
        YModuleAddRef(module);
        YModuleDecRef(module);
    }

    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
    YModuleRegistry::Factory savedFactory = nullptr;
    const void* savedHandle = nullptr;
    YEmbeddedData savedEmbedded;
    unsigned savedModes = 0;
};

} // namespace YModuleTestsDetail

using namespace YModuleTestsDetail;

TEST_F(YModuleTests, OneModulePerNameAndLookUpsAddNoReference) {
    YModuleRegistry::EnsureModule(YString("Prod"));
    YModule* prod = YModuleRegistry::Find(YString("Prod"));
    ASSERT_NE(prod, nullptr);
    YModuleRegistry::EnsureModule(YString("Prod"));
    EXPECT_EQ(YModuleRegistry::GetOrCreateModule(YString("Prod")), prod);
    EXPECT_EQ(constructed.load(), 1);
    // EnsureModule, GetOrCreateModule and Find leave the count at 0, and a module at 0 stays
    // registered until a reference is taken and released.
    EXPECT_EQ(prod->GetReferenceCount(), 0);
    EXPECT_EQ(prod->GetName(), "Prod");
    EXPECT_EQ(prod->GetDocumentWord(), "Doc");
    EXPECT_TRUE(YGlobalRegistry::Get().IsEventLockSwitchedOn());

    YModule* other = YModuleRegistry::GetOrCreateModule(YString("Other"));
    EXPECT_NE(other, prod);
    EXPECT_EQ(YModuleRegistry::Count(), 2);
    EXPECT_EQ(YModuleRegistry::Find(YString("Missing")), nullptr);

    // A release without a reference changes nothing.
    YModuleDecRef(prod);
    EXPECT_EQ(YModuleRegistry::Find(YString("Prod")), prod);
    Discard(prod);
    EXPECT_EQ(YModuleRegistry::Find(YString("Prod")), nullptr);
    EXPECT_TRUE(YGlobalRegistry::Get().IsEventLockSwitchedOn());
    Discard(other);
    EXPECT_EQ(destroyed.load(), 2);
}

TEST_F(YModuleTests, TheLastReleaseDestroysTheModuleAndReleasesTheGlobals) {
    const int32_t threadsBefore = ProcessThreadCount();
    YModule* module = YModuleRegistry::Acquire(YString("Prod"));
    ASSERT_NE(module, nullptr);
    YModuleAddRef(module);
    EXPECT_EQ(module->GetReferenceCount(), 2);

    YThreadPool& pool = YGlobalRegistry::Get().GetWorkerPool(0);
    pool.SetWorkerCount(3);
    ModulePoolTask task;
    ASSERT_TRUE(pool.AddTask(&task, 2, false));
    // The pool was given the address of a local task, so it must be done with the task before that
    // leaves scope.
    task.WaitUntilIdle();
    // Sanitizer runtimes may start a thread of their own meanwhile, so the
    // workers are counted against the count with them running.
    const int32_t withWorkers = ProcessThreadCount();
    EXPECT_GE(withWorkers, threadsBefore + 3);

    YModuleDecRef(module);
    EXPECT_EQ(module->GetReferenceCount(), 1);
    EXPECT_EQ(YModuleRegistry::Find(YString("Prod")), module);
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(pool.GetWorkerCount(), 3);

    YModuleDecRef(module);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(YModuleRegistry::Find(YString("Prod")), nullptr);
    EXPECT_FALSE(YGlobalRegistry::Get().IsEventLockSwitchedOn());
    // Releasing the globals stops the workers, yet the reference taken above is still read here,
    // so the pool object itself must outlive that release.
    EXPECT_EQ(pool.GetWorkerCount(), 0);
    // A joined thread may still be counted by the kernel for a moment.
    for (int tries = 0; tries < 200 && ProcessThreadCount() != withWorkers - 3; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ProcessThreadCount(), withWorkers - 3);
}

TEST_F(YModuleTests, ConstructionSetsTheCreatingThreadsModesAndStartsTheFontsOnce) {
    YFontLibrary::SetHooks([] { ++fontStarts; }, [] { ++fontStops; });
    fontStarts = fontStops = 0;
    // Clearing both bits first makes the change visible: creation must turn on 0x8040 in the
    // creating thread and leave this thread as it is.
    _mm_setcsr(savedModes & ~(kModuleFlushToZero | kModuleDenormalsAreZero));
    const unsigned mainModes = _mm_getcsr();

    YModule* first = nullptr;
    uint64_t creator = 0;
    unsigned creatorModes = 0;
    std::thread([&] {
        creator = CurrentThreadId();
        first = YModuleRegistry::GetOrCreateModule(YString("Prod"));
        creatorModes = _mm_getcsr();
    }).join();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMainThreadId(), creator);
    EXPECT_EQ(creatorModes & (kModuleFlushToZero | kModuleDenormalsAreZero),
              kModuleFlushToZero | kModuleDenormalsAreZero);
    EXPECT_EQ(_mm_getcsr(), mainModes);

    YModule* second = YModuleRegistry::GetOrCreateModule(YString("Other"));
    EXPECT_EQ(second->GetMainThreadId(), CurrentThreadId());
    // Two modules give a start count of 2, but the start hook ran once, on the step from 0 to 1.
    // The stop hook likewise waits for the step from 1 to 0.
    EXPECT_EQ(YFontLibrary::GetStartCount(), 2);
    EXPECT_EQ(fontStarts.load(), 1);

    Discard(first);
    EXPECT_EQ(YFontLibrary::GetStartCount(), 1);
    EXPECT_EQ(fontStops.load(), 0);
    Discard(second);
    EXPECT_EQ(YFontLibrary::GetStartCount(), 0);
    EXPECT_EQ(fontStops.load(), 1);
}

TEST_F(YModuleTests, AFailedConstructionRegistersNothing) {
    YModuleRegistry::SetModuleFactory(&MakeFailing);
    ExpectThrows([&] { YModuleRegistry::EnsureModule(YString("Prod")); }, "WinSock could not be initialized.",
                 512);
    EXPECT_EQ(YModuleRegistry::Find(YString("Prod")), nullptr);
    EXPECT_EQ(YFontLibrary::GetStartCount(), 0);
    // The globals were loaded by the failed module and stay loaded until a
    // module comes and goes.
    YModuleRegistry::SetModuleFactory(&MakeTracked);
    Discard(YModuleRegistry::GetOrCreateModule(YString("Next")));

    // A damaged embedded library fails the construction before the fonts start.
    const std::string shortBlob("\0\0\0\0\x10\0", 6);
    // The explicit length 6 above keeps the zero bytes; without it the string would end at the
    // first one. Six bytes are also fewer than the three 32-bit words that ModuleLibraryBytes puts
    // in front.
    GetEmbeddedData().resourceLibrary = shortBlob.data();
    GetEmbeddedData().resourceLibrarySize = int32_t(shortBlob.size());
    EXPECT_THROW(YModuleRegistry::EnsureModule(YString("Prod")), YException);
    EXPECT_EQ(YModuleRegistry::Find(YString("Prod")), nullptr);
    EXPECT_FALSE(YGlobalRegistry::Get().IsEventLockSwitchedOn());
    EXPECT_EQ(YFontLibrary::GetStartCount(), 0);
}

TEST_F(YModuleTests, InitializeRecordsTheLibraryPathAndKeepsAChosenDataFolder) {
    // The link names the running program independently of YModule. The data folder is the file
    // name without directory and last extension: "/a/Demo.bin" would give "Demo".
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    YModule* module = YModuleRegistry::GetOrCreateModule(YString("Prod"));
    EXPECT_EQ(module->GetLibraryPath().ToUtf8(), program.string());
    EXPECT_EQ(module->GetDataFolderName().ToUtf8(), program.stem().string());
    Discard(module);

    YModuleRegistry::SetModuleFactory(&MakeWithOwnFolder);
    module = YModuleRegistry::GetOrCreateModule(YString("Prod"));
    EXPECT_EQ(module->GetDataFolderName(), "Custom");
    Discard(module);
}

TEST_F(YModuleTests, TheResourceFileBesideTheLibraryIsReadOnlyWhenNothingIsEmbedded) {
    // A real shared library under a product's name, with its resource file beside it.
    const std::string zlib = ModuleFilePath(reinterpret_cast<const void*>(&zlibVersion));
    ASSERT_FALSE(zlib.empty());
    std::filesystem::copy_file(zlib, folder.PathOf("Prod.so"));
    folder.WriteFile("Prod.yrf", ModuleLibraryBytes("fromfile", "file bytes"));
    void* library = dlopen(folder.PathOf("Prod.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // The symbol is looked up in the copy, so its address lies in Prod.so and leads to that path;
    // &zlibVersion would lead to the original library.
    YModule::SetLibraryModuleHandle(dlsym(library, "zlibVersion"));

    YResourceLibrary& resources = YGlobalRegistry::Get().GetResourceLibrary();
    YModule* module = YModuleRegistry::GetOrCreateModule(YString("Prod"));
    EXPECT_EQ(module->GetLibraryPath().ToUtf8(), folder.PathOf("Prod.so"));
    EXPECT_EQ(module->GetDataFolderName(), "Prod");
    EXPECT_TRUE(resources.HasResource(YString("fromfile")));
    Discard(module);
    EXPECT_EQ(resources.GetResourceCount(), 0);

    const std::string embedded = ModuleLibraryBytes("embedded", "blob bytes");
    GetEmbeddedData().resourceLibrary = embedded.data();
    GetEmbeddedData().resourceLibrarySize = int32_t(embedded.size());
    module = YModuleRegistry::GetOrCreateModule(YString("Prod"));
    EXPECT_TRUE(resources.HasResource(YString("embedded")));
    EXPECT_FALSE(resources.HasResource(YString("fromfile")));
    Discard(module);
    dlclose(library);
}

TEST_F(YModuleTests, LookUpsReferencesAndReleasesOnManyThreadsAreRaceFree) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    std::atomic<int32_t> ready{0};
    std::atomic<int32_t> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The spin below holds the threads until all 8 have started, so that their
            // EnsureModule calls meet.
            ++ready;
            while (ready.load() < kThreads) std::this_thread::yield();
            YModuleRegistry::EnsureModule(YString("Shared"));
            for (int round = 0; round < kRounds; ++round) {
                // In a given round four threads ask for "Prod" and four for "Other", and a thread
                // changes its name every round, so either module can be destroyed and made again
                // in between.
                const YString name = (t + round) % 2 ? YString("Prod") : YString("Other");
                YModule* module = YModuleRegistry::Acquire(name);
                if (!module || !(module->GetName() == name) || module->GetReferenceCount() < 1) ++faults;
                // This thread's own reference keeps the module registered, so Find has to return
                // the same pointer whatever the other threads release meanwhile.
                YModule* found = YModuleRegistry::Find(name);
                if (found != module) ++faults;
                YModuleAddRef(found);
                YModuleDecRef(found);
                YModuleDecRef(module);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(faults.load(), 0);
    // Every thread asked for "Shared" at the same moment; one module was made.
    YModule* shared = YModuleRegistry::Find(YString("Shared"));
    ASSERT_NE(shared, nullptr);
    // "Prod" and "Other" went with their last release; "Shared" was left without a reference and
    // so remains.
    EXPECT_EQ(YModuleRegistry::Count(), 1);
    Discard(shared);
    EXPECT_EQ(YModuleRegistry::Count(), 0);
    EXPECT_EQ(constructed.load(), destroyed.load());
}

TEST_F(YModuleTests, ModulesStillRegisteredAtExitAreDestroyedBeforeTheGlobals) {
    // The block runs in a child process, so this process's registry stays empty. There std::exit
    // runs static destructors with the module still registered and two pool workers set up; exit
    // code 0 shows that the shutdown got to its end.
    EXPECT_EXIT(
        {
            YModuleRegistry::SetModuleFactory(&MakeLoud);
            YModuleRegistry::EnsureModule(YString("Prod"));
            YGlobalRegistry::Get().GetWorkerPool(0).SetWorkerCount(2);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "module destroyed");
}
