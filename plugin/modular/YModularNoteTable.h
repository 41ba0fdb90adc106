#pragma once
#include <cstddef>
#include <cstdint>

// The velocity (0..1) and clock time (ms) of each note's last note-on that
// a processor's triggers saw; the processors of one modular plug-in share
// it, so that a turned note-off can take the velocity or length of the
// note-on another processor's module received.
// Threads: the audio thread.
class YModularNoteTable {
public:
    void NoteOn(int32_t note, float velocity, uint32_t time) noexcept {
        velocities[Index(note)] = velocity;
        times[Index(note)] = time;
    }
    float Velocity(int32_t note) const noexcept { return velocities[Index(note)]; }
    uint32_t Time(int32_t note) const noexcept { return times[Index(note)]; }

private:
    static size_t Index(int32_t note) noexcept { return size_t(note & 0x7F); }

    float velocities[128] = {};
    uint32_t times[128] = {};
};
