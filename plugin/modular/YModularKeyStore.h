#pragma once
#include <cstdint>

#include "core/YHashedString.h"
#include "core/YString.h"

class YXMLItem;
struct YXMLStore;

// Writes or reads the plain keys of one processor element: a key is written
// only when its value differs from the read default; a missing key reads
// the default. The element's sections (routing, selection, triggers, banks)
// each store their keys through one of these, in the element's key order.
// Threads: the thread that stores the owner's settings (the UI thread).
class YModularKeyStore {
public:
    explicit YModularKeyStore(YXMLStore& store);

    bool IsWriting() const noexcept { return writing; }
    bool IsReading() const noexcept { return !writing; }
    YXMLItem& Item() noexcept { return item; }

    void Bool(const YHashedString& key, bool& value, bool defaultValue);
    void Int(const YHashedString& key, int32_t& value, int32_t defaultValue);
    void Mask(const YHashedString& key, uint64_t& value, uint64_t defaultValue);
    // A value read that is not finite takes the default.
    void Real(const YHashedString& key, double& value, double defaultValue);
    // keep: a missing key leaves the value as it is, and it is always written.
    void Text(const YHashedString& key, YString& value, bool keep);

    // The key of entry index of a numbered list ("InputIndex0", ...).
    static YHashedString Numbered(const char* base, int32_t index);

private:
    YXMLItem& item;
    bool writing;
};
