#pragma once
#include <cstdint>
#include <type_traits>
#include <utility>

// Counts the library's live instances (plug-ins and the host interfaces
// around them): each holds one YLibraryUser, made before and destroyed after
// everything else it owns.
// Threads: any.
class YLibraryUser {
public:
    YLibraryUser() noexcept;
    YLibraryUser(const YLibraryUser&) noexcept;
    YLibraryUser& operator=(const YLibraryUser&) noexcept { return *this; }
    ~YLibraryUser();

    // Instances alive now.
    static int32_t GetCount() noexcept;
};

// A global object of the library (a pool, table or queue) that outlives
// every instance. Hosts release instances from their own exit handlers,
// after the library's static destructors have run, and an instance's
// destruction still gives its nodes and blocks back to these objects. So
// the static destructor destroys the object only when no instance is alive
// (a library unloaded cleanly); otherwise the object stays as it is and goes
// with the process.
// Threads: as the object's own.
template <typename T> class YLibraryGlobal {
public:
    template <typename... Args>
    constexpr explicit YLibraryGlobal(Args&&... args) : object(std::forward<Args>(args)...) {}
    YLibraryGlobal(const YLibraryGlobal&) = delete;
    YLibraryGlobal& operator=(const YLibraryGlobal&) = delete;
    ~YLibraryGlobal() {
        if (YLibraryUser::GetCount() == 0) Destroy(object);
    }

    constexpr T& Get() noexcept { return object; }
    constexpr const T& Get() const noexcept { return object; }

private:
    template <typename U> static void Destroy(U& target) {
        if constexpr (std::is_array_v<U>)
            for (auto& element : target) Destroy(element);
        else
            target.~U();
    }

    union {
        T object;
    };
};
