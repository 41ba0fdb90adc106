#pragma once
#include <atomic>
#include <cstdint>

struct YXMLStore;

// The step grids of one arpeggiator bank: 42 rows of 32 cells (a cell is on
// when its byte is not 0), column c belonging to step c. The rows form five
// grids, in their stored order: notes (25 rows), octaves (+2 .. -2), velocity
// (1, 0.75, 0.5, 0.25), length (the same factors) and probability (100, 80,
// 60, 40 %).
// Threads: the editor and state loads write cells on the UI thread while the
// audio thread reads them; each cell is its own relaxed atomic byte, so a
// column being edited plays either state of each cell, never a torn one.
class YArpMatrix {
public:
    static constexpr int32_t kColumns = 32;
    static constexpr int32_t kNoteRows = 25;
    static constexpr int32_t kOctaveRows = 5;
    static constexpr int32_t kFactorRows = 4;
    static constexpr int32_t kRows = kNoteRows + kOctaveRows + 3 * kFactorRows;
    // First rows of the grids.
    static constexpr int32_t kOctaveRow = kNoteRows;
    static constexpr int32_t kVelocityRow = kOctaveRow + kOctaveRows;
    static constexpr int32_t kLengthRow = kVelocityRow + kFactorRows;
    static constexpr int32_t kProbabilityRow = kLengthRow + kFactorRows;
    // Note rows with a meaning of their own.
    static constexpr int32_t kUpRow = 18;
    static constexpr int32_t kChordRow = 24;
    // The octave grid's row of octave 0.
    static constexpr int32_t kOctaveZeroRow = kOctaveRow + 2;

    // What the octave and factor grids say of one step.
    struct Column {
        // The octave shifts of the cells on, highest first; octave 0 when none is.
        int32_t octaves[kOctaveRows];
        int32_t octaveCount;
        // The factors of the first velocity and length cells on (0: none).
        double velocity, length;
        // 4 .. 1 for the first probability cell on (100 .. 40 %), 0 for none:
        // a note plays when a draw of 0 .. 4 is at most this.
        int32_t level;
    };

    YArpMatrix() noexcept { SetDefault(); }
    YArpMatrix(const YArpMatrix&) = delete;
    YArpMatrix& operator=(const YArpMatrix&) = delete;

    bool Get(int32_t row, int32_t column) const noexcept {
        return cells[row][column].load(std::memory_order_relaxed) != 0;
    }
    void Set(int32_t row, int32_t column, bool on) noexcept {
        cells[row][column].store(on ? 1 : 0, std::memory_order_relaxed);
    }

    Column ReadColumn(int32_t column) const noexcept;

    // Every grid back to its default: the up row, octave 0, and the first
    // row of the three factor grids on in every column.
    void SetDefault() noexcept;
    // Every column of the octave grid without a cell on gets its octave-0 cell.
    void FillEmptyOctaveColumns() noexcept;

    bool IsDefaultNotes() const noexcept { return IsDefaultGrid(0, kNoteRows, kUpRow); }
    bool IsDefaultOctaves() const noexcept { return IsDefaultGrid(kOctaveRow, kOctaveRows, kOctaveZeroRow); }
    // Whether only defaultRow of the rows first .. first + count - 1 is on.
    bool IsDefaultGrid(int32_t first, int32_t count, int32_t defaultRow) const noexcept;

    // Writes or reads the five grids under "Matrix", "OctaveMatrix",
    // "VelocityMatrix", "LengthMatrix" and "ProbabilityMatrix" of the store's
    // item; a grid at its default is not written, a missing or malformed one
    // reads as its default. UI thread.
    void Store(YXMLStore& store);

private:
    void SetGridDefault(int32_t first, int32_t count, int32_t defaultRow) noexcept;
    void StoreGrid(YXMLStore& store, const char* key, int32_t first, int32_t count, int32_t defaultRow,
                   bool partial);

    std::atomic<uint8_t> cells[kRows][kColumns] = {};
};
