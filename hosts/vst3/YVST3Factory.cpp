/*
 * Keeps a list of class records, each with a create function, and answers a VST3 host's questions
 * about them. Registration fills the list; the host then reads the count, fetches records by index
 * in one of three layouts, and passes a class id to createInstance, which makes the object and
 * hands over the requested interface. An atomic count governs the factory's life: the release that
 * brings it to 0 deletes the object, whose destructor detaches the run loop if a host context was
 * set and calls the hook.
 */
#include "hosts/vst3/YVST3Factory.h"

#include <cstring>
#include <string_view>

#include "core/YException.h"
#include "hosts/vst3/YVST3Editor.h"
#include "hosts/vst3/YVST3Strings.h"

namespace {
// The text of a fixed-size, possibly unterminated 8-bit field.
std::string_view FieldText(const char* field, size_t size) {
    // A field filled to its last byte has no terminator; strnlen then stops at size. The view
    // points into the field, so it must not outlive the record.
    return std::string_view(field, strnlen(field, size));
}
} // namespace

YVST3Factory::YVST3Factory(const vst3::PFactoryInfo& info, ReleaseHook onRelease)
    : factoryInfo(info), onRelease(onRelease) {}

YVST3Factory::~YVST3Factory() {
    // Skipped when setHostContext never ran on this factory, as there is no attachment of its own
    // to undo.
    if (drivesContextRunLoop) YVST3ContextRunLoop::Detach();
    if (onRelease) onRelease(this);
}

bool YVST3Factory::RegisterClass(const vst3::PClassInfo2& info, CreateFunction create, void* context) {
    // Ids are compared as 16 raw bytes. The list has no lock and push_back may move its entries,
    // so registration has to end before a host can read them.
    for (const ClassEntry& entry : classes)
        if (std::memcmp(entry.info.cid, info.cid, sizeof info.cid) == 0) return false;
    classes.push_back({info, create, context});
    return true;
}

bool YVST3Factory::TryAddRef() noexcept {
    uint32_t count = referenceCount.load(std::memory_order_relaxed);
    // A plain increment could raise 0 to 1 while the destructor runs. A failed exchange reloads
    // count: if the last reference goes between load and exchange, count becomes 0 and the loop
    // ends with false.
    while (count != 0)
        if (referenceCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel)) return true;
    return false;
}

vst3::tresult YVST3Factory::queryInterface(const vst3::TUID iid, void** obj) {
    if (!obj) return vst3::kInvalidArgument;
    if (vst3::SameUid(iid, vst3::IPluginFactory3::iid) || vst3::SameUid(iid, vst3::IPluginFactory2::iid) ||
        vst3::SameUid(iid, vst3::IPluginFactory::iid) || vst3::SameUid(iid, vst3::FUnknown::iid)) {
        // This reference belongs to the caller. The four interfaces form a single inheritance
        // chain, so one pointer serves for each of the ids.
        addRef();
        *obj = static_cast<vst3::IPluginFactory3*>(this);
        return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
}

uint32_t YVST3Factory::addRef() {
    return referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t YVST3Factory::release() {
    const uint32_t left = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // The count is kept in a local because no member may be read after the delete.
    if (left == 0) delete this;
    return left;
}

vst3::tresult YVST3Factory::getFactoryInfo(vst3::PFactoryInfo* info) {
    if (!info) return vst3::kInvalidArgument;
    *info = factoryInfo;
    return vst3::kResultOk;
}

int32_t YVST3Factory::countClasses() {
    return int32_t(classes.size());
}

vst3::tresult YVST3Factory::getClassInfo(int32_t index, vst3::PClassInfo* info) {
    if (!info) return vst3::kInvalidArgument;
    // Checked while index is still signed: -1 cast to size_t would become a huge position.
    if (index < 0 || index >= countClasses()) return vst3::kInvalidArgument;
    const vst3::PClassInfo2& source = classes[size_t(index)].info;
    std::memcpy(info->cid, source.cid, sizeof info->cid);
    info->cardinality = source.cardinality;
    std::memcpy(info->category, source.category, sizeof info->category);
    std::memcpy(info->name, source.name, sizeof info->name);
    return vst3::kResultOk;
}

vst3::tresult YVST3Factory::getClassInfo2(int32_t index, vst3::PClassInfo2* info) {
    if (!info) return vst3::kInvalidArgument;
    if (index < 0 || index >= countClasses()) return vst3::kInvalidArgument;
    *info = classes[size_t(index)].info;
    return vst3::kResultOk;
}

vst3::tresult YVST3Factory::getClassInfoUnicode(int32_t index, vst3::PClassInfoW* info) {
    if (!info) return vst3::kInvalidArgument;
    if (index < 0 || index >= countClasses()) return vst3::kInvalidArgument;
    const vst3::PClassInfo2& source = classes[size_t(index)].info;
    std::memcpy(info->cid, source.cid, sizeof info->cid);
    info->cardinality = source.cardinality;
    std::memcpy(info->category, source.category, sizeof info->category);
    // The destination size is in 16-bit units (64 for the name), the source size in bytes.
    WidenVST3Text(info->name, std::size(info->name), FieldText(source.name, sizeof source.name));
    info->classFlags = source.classFlags;
    std::memcpy(info->subCategories, source.subCategories, sizeof info->subCategories);
    WidenVST3Text(info->vendor, std::size(info->vendor), FieldText(source.vendor, sizeof source.vendor));
    WidenVST3Text(info->version, std::size(info->version), FieldText(source.version, sizeof source.version));
    WidenVST3Text(info->sdkVersion, std::size(info->sdkVersion),
                  FieldText(source.sdkVersion, sizeof source.sdkVersion));
    return vst3::kResultOk;
}

vst3::tresult YVST3Factory::createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) {
    if (!obj) return vst3::kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid) return vst3::kInvalidArgument;
    for (const ClassEntry& entry : classes) {
        // Despite its string type, cid is 16 raw bytes that may contain zeros, so it is not
        // compared as text.
        if (std::memcmp(entry.info.cid, cid, sizeof entry.info.cid) != 0) continue;
        vst3::FUnknown* instance = entry.create ? entry.create(entry.context) : nullptr;
        if (!instance) return vst3::kInternalError;
        // The creation reference is dropped: the host keeps the one the query adds.
        const vst3::tresult result = instance->queryInterface(iid, obj);
        // With a successful query the count goes 1, 2, 1. After a failed one this release drops
        // the last reference, and the new object goes away.
        instance->release();
        if (result != vst3::kResultOk) {
            *obj = nullptr;
            return vst3::kNoInterface;
        }
        return vst3::kResultOk;
    }
    return vst3::kNoInterface;
}

vst3::tresult YVST3Factory::setHostContext(vst3::FUnknown* context) {
    GuardBorder("YVST3Factory::setHostContext", [&] { YVST3ContextRunLoop::Attach(context); });
    drivesContextRunLoop = true;
    return vst3::kResultOk;
}
