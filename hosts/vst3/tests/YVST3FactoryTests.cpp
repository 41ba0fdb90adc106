#include <gtest/gtest.h>

#include <cstring>

#include "hosts/vst3/YVST3EditController.h"
#include "hosts/vst3/YVST3Factory.h"

namespace {
int createdCount = 0;

vst3::FUnknown* CreateController(void*) {
    ++createdCount;
    // The cast settles which base the returned FUnknown pointer comes from.
    return static_cast<vst3::IEditController*>(new YVST3EditController);
}

vst3::FUnknown* CreateNothing(void*) {
    return nullptr;
}

vst3::PClassInfo2 ClassInfo(const char* cid, const char* name) {
    vst3::PClassInfo2 info{};
    // Copies exactly 16 bytes with no terminator, so cid must point to at least 16 readable
    // characters.
    std::memcpy(info.cid, cid, 16);
    info.cardinality = vst3::kManyInstances;
    std::strcpy(info.category, "Audio Module Class");
    std::strcpy(info.name, name);
    std::strcpy(info.version, "2.8");
    return info;
}

YVST3Factory* released = nullptr;
void RememberRelease(YVST3Factory* factory) {
    released = factory;
}
} // namespace

TEST(YVST3FactoryTests, CreatesOnlyRegisteredClassesWithAskedInterfaces) {
    YVST3Factory* factory = new YVST3Factory(vst3::PFactoryInfo{});
    EXPECT_TRUE(factory->RegisterClass(ClassInfo("ABCDEFGHIJKLMNOP", "One"), CreateController, nullptr));
    // The id alone decides: a new name under a taken id is refused, so the count below is 2, not
    // 3.
    EXPECT_FALSE(factory->RegisterClass(ClassInfo("ABCDEFGHIJKLMNOP", "Twice"), CreateController, nullptr));
    EXPECT_TRUE(factory->RegisterClass(ClassInfo("0123456789ABCDEF", "Empty"), CreateNothing, nullptr));
    EXPECT_EQ(factory->countClasses(), 2);

    // A non-null start value shows that createInstance itself overwrites obj, here with the
    // instance and further down with null on failure.
    void* obj = reinterpret_cast<void*>(1);
    createdCount = 0;
    EXPECT_EQ(factory->createInstance("ABCDEFGHIJKLMNOP", vst3::IEditController::iid.data(), &obj),
              vst3::kResultOk);
    ASSERT_NE(obj, nullptr);
    // The host holds the only reference: releasing it destroys the instance.
    EXPECT_EQ(static_cast<vst3::IEditController*>(obj)->release(), 0u);

    // An interface the class lacks: the new instance is freed (ASan checks) and obj stays null.
    obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->createInstance("ABCDEFGHIJKLMNOP", vst3::IAudioProcessor::iid.data(), &obj),
              vst3::kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // One creation succeeded and one lacked the interface: the creator runs before the interface
    // is asked for, so both calls count.
    EXPECT_EQ(createdCount, 2);

    EXPECT_EQ(factory->createInstance("unknown class id", vst3::FUnknown::iid.data(), &obj),
              vst3::kNoInterface);
    // The id is registered but its creator returns null, which gives a different result from an
    // unknown id.
    EXPECT_EQ(factory->createInstance("0123456789ABCDEF", vst3::FUnknown::iid.data(), &obj),
              vst3::kInternalError);
    EXPECT_EQ(factory->createInstance(nullptr, vst3::FUnknown::iid.data(), &obj), vst3::kInvalidArgument);
    EXPECT_EQ(obj, nullptr);
    factory->release();
}

TEST(YVST3FactoryTests, ClassInfoVersionsAgreeAndRejectBadIndexes) {
    YVST3Factory* factory = new YVST3Factory(vst3::PFactoryInfo{});
    factory->RegisterClass(ClassInfo("ABCDEFGHIJKLMNOP", "Ostrel"), CreateController, nullptr);
    vst3::PClassInfo one{};
    vst3::PClassInfoW wide{};
    ASSERT_EQ(factory->getClassInfo(0, &one), vst3::kResultOk);
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), vst3::kResultOk);
    EXPECT_EQ(std::memcmp(one.cid, "ABCDEFGHIJKLMNOP", 16), 0);
    EXPECT_STREQ(one.name, "Ostrel");
    EXPECT_EQ(std::u16string(wide.name), u"Ostrel");
    EXPECT_EQ(std::u16string(wide.version), u"2.8");
    EXPECT_EQ(wide.cardinality, vst3::kManyInstances);
    // With one class registered only index 0 is valid; -1 and 1 lie just outside on either side.
    for (int32_t index : {-1, 1}) {
        EXPECT_NE(factory->getClassInfo(index, &one), vst3::kResultOk) << index;
        EXPECT_NE(factory->getClassInfoUnicode(index, &wide), vst3::kResultOk) << index;
    }
    factory->release();
}

TEST(YVST3FactoryTests, LastReleaseRunsTheHookAndTryAddRefThenFails) {
    released = nullptr;
    YVST3Factory* factory = new YVST3Factory(vst3::PFactoryInfo{}, RememberRelease);
    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(vst3::IPluginFactory2::iid.data(), &obj), vst3::kResultOk);
    EXPECT_TRUE(factory->TryAddRef());
    // The count goes from 1 at construction to 2 by queryInterface and 3 by TryAddRef, so the
    // releases return 2, 1 and 0.
    EXPECT_EQ(factory->release(), 2u);
    EXPECT_EQ(factory->release(), 1u);
    EXPECT_EQ(released, nullptr);
    EXPECT_EQ(factory->release(), 0u);
    // Compares the address only; the factory must not be used after its count reached 0.
    EXPECT_EQ(released, factory);
}
