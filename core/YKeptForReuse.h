#pragma once
#include <atomic>
#include <optional>

// One object kept from one use to the next (caches that a reader fills as it
// works), lent to one user at a time. A user that finds it lent, to another
// thread or further up its own stack, works with an object of its own.
// Threads: any; the kept object passes to the next borrower with the lending.
template <typename Kept> class YKeptForReuse {
public:
    YKeptForReuse() = default;
    YKeptForReuse(const YKeptForReuse&) = delete;
    YKeptForReuse& operator=(const YKeptForReuse&) = delete;

    // The kept object while it lives, or a fresh one of its own.
    class Lease {
    public:
        explicit Lease(YKeptForReuse& from) {
            if (!from.lent.exchange(true, std::memory_order_acquire))
                owner = &from;
            else
                own.emplace();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() {
            if (owner) owner->lent.store(false, std::memory_order_release);
        }

        Kept& operator*() noexcept { return owner ? owner->kept : *own; }
        Kept* operator->() noexcept { return &**this; }

    private:
        YKeptForReuse* owner = nullptr;
        std::optional<Kept> own;
    };

private:
    std::atomic<bool> lent{false};
    Kept kept;
};
