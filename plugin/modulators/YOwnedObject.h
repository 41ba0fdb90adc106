#pragma once
#include <utility>

// Sole owner of an object whose class the owner's header only names: the
// deleter is taken where the object is made, so the owner's destructor needs
// no complete type. The modulator keeps its host synchronisation, shape,
// detection unit, pitch tracker and note corrector this way, whose classes
// live in their own units.
// Threads: as the owner's; Reset frees, so never on the audio thread.
template <typename T> class YOwnedObject {
public:
    YOwnedObject() = default;
    YOwnedObject(const YOwnedObject&) = delete;
    YOwnedObject& operator=(const YOwnedObject&) = delete;
    ~YOwnedObject() { Reset(); }

    // Takes object, made with new of its complete class U.
    template <typename U> void Reset(U* object) noexcept {
        Reset();
        pointer = object;
        deleter = [](T* p) noexcept { delete static_cast<U*>(p); };
    }
    void Reset() noexcept {
        T* old = std::exchange(pointer, nullptr);
        if (old) deleter(old);
        deleter = nullptr;
    }

    T* Get() const noexcept { return pointer; }
    T* operator->() const noexcept { return pointer; }
    T& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

private:
    T* pointer = nullptr;
    void (*deleter)(T*) noexcept = nullptr;
};
