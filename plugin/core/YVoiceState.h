#pragma once
#include <cstddef>
#include <cstdint>

class YAudioPlugin;

// What a plug-in keeps for one voice that a caller plays through it, built
// in memory that the caller provides (sized by CreateVoiceState) and ended
// through its destructor without freeing that memory. A module that needs
// nothing of its own for a voice gets this empty record.
// Threads: the thread that plays the voice (normally the audio thread).
class YVoiceState {
public:
    YVoiceState() noexcept = default;
    YVoiceState(const YVoiceState&) = delete;
    YVoiceState& operator=(const YVoiceState&) = delete;
    virtual ~YVoiceState() = default;
    // Back to the state of a new voice.
    virtual void Reset() noexcept {}

    // The module plug-in the state belongs to.
    YAudioPlugin* module = nullptr;
    // The module took part in the current voice (set when the voice starts).
    bool accepted = false;

private:
    // Keeps the record at the size voice buffers were laid out for.
    [[maybe_unused]] uintptr_t reserved[2] = {};
};

// Voice states live in caller buffers side by side; every part starts on
// this alignment.
inline constexpr size_t kVoiceStateAlignment = alignof(YVoiceState);

// Sizes are rounded to the alignment so that parts packed one after another
// stay aligned.
constexpr size_t AlignVoiceStateSize(size_t size) noexcept {
    return (size + kVoiceStateAlignment - 1) & ~(kVoiceStateAlignment - 1);
}

// A voice state made of one part per member plug-in, all inside its own
// memory: the header, the parts, then the table of part offsets (bytes from
// the header's start). Ending it ends every part in table order; Reset
// resets them in that order.
class YCompositeVoiceState : public YVoiceState {
public:
    YCompositeVoiceState(YAudioPlugin* owner, int32_t planCounter) noexcept
        : owner(owner), planCounter(planCounter) {}
    ~YCompositeVoiceState() override;
    void Reset() noexcept override;

    int32_t GetPartCount() const noexcept { return partCount; }
    YVoiceState& GetPart(int32_t index) const noexcept {
        return *reinterpret_cast<YVoiceState*>(
            reinterpret_cast<char*>(const_cast<YCompositeVoiceState*>(this)) + offsets[index]);
    }

    // The plug-in that built the state and the value of its plan counter
    // then; a state built for another plan, or cut short, is stale.
    YAudioPlugin* owner = nullptr;
    int32_t planCounter = 0;

protected:
    // The builder sets the table once it knows where it lies, then counts
    // the parts in as it builds them.
    void SetOffsetTable(uint32_t* table) noexcept { offsets = table; }
    void AddPart(uint32_t offset) noexcept { offsets[partCount++] = offset; }

private:
    int32_t partCount = 0;
    uint32_t* offsets = nullptr;
};
