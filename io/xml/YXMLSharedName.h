#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// A name that many nodes of the document trees hold: one counted copy of the
// text that every node with that name points to, so that a node keeps a
// pointer rather than a text of its own. The readers make one per distinct
// name they meet and hand it to each node they build. The text never changes
// once made; the default name is the empty text and holds no memory.
// Threads: copies may live and end on different threads (the count is atomic).
template <typename Text> class YXMLSharedName {
public:
    YXMLSharedName() noexcept = default;
    explicit YXMLSharedName(const Text& text) : entry(new Entry{{1}, text}) {}
    YXMLSharedName(const YXMLSharedName& other) noexcept : entry(other.entry) {
        if (entry) entry->references.fetch_add(1, std::memory_order_relaxed);
    }
    YXMLSharedName(YXMLSharedName&& other) noexcept : entry(std::exchange(other.entry, nullptr)) {}
    YXMLSharedName& operator=(YXMLSharedName other) noexcept {
        std::swap(entry, other.entry);
        return *this;
    }
    ~YXMLSharedName() { Release(); }

    const Text& Get() const noexcept { return entry ? entry->text : Empty(); }
    bool HoldsMemory() const noexcept { return entry != nullptr; }
    // The references the text's count holds (0 for the empty name), for
    // tests of the counting.
    int32_t GetReferenceCount() const noexcept {
        return entry ? entry->references.load(std::memory_order_relaxed) : 0;
    }
    void Swap(YXMLSharedName& other) noexcept { std::swap(entry, other.entry); }

private:
    struct Entry {
        std::atomic<int32_t> references;
        const Text text;
    };

    void Release() noexcept {
        if (entry && entry->references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete entry;
    }
    // Never destroyed, so that trees held by static objects may still read
    // their names while the library unloads.
    static const Text& Empty() noexcept {
        static const Text* const empty = new Text();
        return *empty;
    }

    // Takes over a reference that the caller has already counted.
    struct Adopt {};
    YXMLSharedName(Entry* counted, Adopt) noexcept : entry(counted) {}

    Entry* entry = nullptr;

public:
    // Hands out references to one name for the many nodes a reader builds
    // with it. They are taken from the name's count kLendBatch at a time,
    // one atomic step per batch instead of one per node (a locked step costs
    // about as much as building a small node). The count never falls below
    // the references really held, so a lent one may end at any time; the
    // rest of a batch goes back when the lender takes another name or ends.
    // Threads: the reading thread only.
    class Lender {
    public:
        Lender() noexcept = default;
        Lender(const Lender&) = delete;
        Lender& operator=(const Lender&) = delete;
        ~Lender() { GiveBackUnlent(); }

        Lender& operator=(YXMLSharedName made) noexcept {
            GiveBackUnlent();
            name.Swap(made);
            return *this;
        }
        const YXMLSharedName& Shared() const noexcept { return name; }
        const Text& Get() const noexcept { return name.Get(); }
        YXMLSharedName Lend() noexcept {
            // The empty name never takes a batch, so it always comes here.
            if (unlent == 0) {
                if (!name.entry) return YXMLSharedName();
                name.entry->references.fetch_add(kLendBatch, std::memory_order_relaxed);
                unlent = kLendBatch;
            }
            --unlent;
            return YXMLSharedName(name.entry, Adopt{});
        }

    private:
        static constexpr int32_t kLendBatch = 256;

        // The lender's own reference keeps the count above zero here.
        void GiveBackUnlent() noexcept {
            if (unlent > 0) name.entry->references.fetch_sub(unlent, std::memory_order_relaxed);
            unlent = 0;
        }

        YXMLSharedName name;
        int32_t unlent = 0;
    };

    // Gathers the references of names that a whole tree gives up as it is
    // freed, and returns them when it ends: one atomic step per distinct
    // name of a run instead of one per node.
    // Threads: the freeing thread only.
    class ReleaseBatch {
    public:
        ReleaseBatch() noexcept = default;
        ReleaseBatch(const ReleaseBatch&) = delete;
        ReleaseBatch& operator=(const ReleaseBatch&) = delete;
        ~ReleaseBatch() {
            for (Slot& slot : slots)
                if (slot.entry) Drop(slot.entry, slot.count);
        }

        // Takes over the reference of a name whose holder ends as raw
        // memory, without its destructor; the name itself is not touched.
        void Add(const YXMLSharedName& name) noexcept {
            Entry* taken = name.entry;
            if (!taken) return;
            Slot& slot = slots[(reinterpret_cast<uintptr_t>(taken) >> 4) % kSlots];
            if (slot.entry == taken) {
                ++slot.count;
                return;
            }
            if (slot.entry) Drop(slot.entry, slot.count);
            slot = Slot{taken, 1};
        }

    private:
        static constexpr size_t kSlots = 16;
        struct Slot {
            Entry* entry = nullptr;
            int32_t count = 0;
        };
        static void Drop(Entry* entry, int32_t count) noexcept {
            if (entry->references.fetch_sub(count, std::memory_order_acq_rel) == count) delete entry;
        }
        Slot slots[kSlots];
    };
};
