/*
 * Keeps the five step grids in one array of cells, so that a grid is just a first row and a row
 * count and the same helpers reset, compare and store each of them. ReadColumn condenses a step's
 * octave and factor cells into numbers; where several factor cells are on, the topmost wins. Store
 * works in both directions and leaves a grid at its default out of the item, which a load turns
 * back into that default.
 */
#include "plugin/midi/YArpMatrix.h"

#include "core/YString.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace {

// The octave of each row of the octave grid, first row first.
constexpr int32_t kOctaves[YArpMatrix::kOctaveRows] = {2, 1, 0, -1, -2};
constexpr double kFactors[YArpMatrix::kFactorRows] = {1.0, 0.75, 0.5, 0.25};

} // namespace

YArpMatrix::Column YArpMatrix::ReadColumn(int32_t column) const noexcept {
    Column read;
    read.octaveCount = 0;
    for (int32_t r = 0; r < kOctaveRows; ++r)
        if (Get(kOctaveRow + r, column)) read.octaves[read.octaveCount++] = kOctaves[r];
    if (read.octaveCount == 0) read.octaves[read.octaveCount++] = 0;
    const auto factor = [&](int32_t first) {
        for (int32_t r = 0; r < kFactorRows; ++r)
            if (Get(first + r, column)) return kFactors[r];
        return 0.0;
    };
    read.velocity = factor(kVelocityRow);
    read.length = factor(kLengthRow);
    read.level = 0;
    for (int32_t r = 0; r < kFactorRows; ++r)
        if (Get(kProbabilityRow + r, column)) {
            // Row 2 gives 4 - 2 = 2, so the draws 0, 1 and 2 out of five pass: 60 %.
            read.level = kFactorRows - r;
            break;
        }
    return read;
}

void YArpMatrix::SetGridDefault(int32_t first, int32_t count, int32_t defaultRow) noexcept {
    for (int32_t row = first; row < first + count; ++row)
        for (int32_t c = 0; c < kColumns; ++c) Set(row, c, row == defaultRow);
}

void YArpMatrix::SetDefault() noexcept {
    SetGridDefault(0, kNoteRows, kUpRow);
    SetGridDefault(kOctaveRow, kOctaveRows, kOctaveZeroRow);
    // The default row of a factor grid is its own first row, so first serves as both arguments.
    for (int32_t first : {kVelocityRow, kLengthRow, kProbabilityRow})
        SetGridDefault(first, kFactorRows, first);
}

// ReadColumn already takes an empty column as octave 0, so this changes the cells but not the
// octave a step plays.
void YArpMatrix::FillEmptyOctaveColumns() noexcept {
    for (int32_t c = 0; c < kColumns; ++c) {
        bool any = false;
        for (int32_t row = kOctaveRow; row < kOctaveRow + kOctaveRows; ++row) any = any || Get(row, c);
        if (!any) Set(kOctaveZeroRow, c, true);
    }
}

bool YArpMatrix::IsDefaultGrid(int32_t first, int32_t count, int32_t defaultRow) const noexcept {
    for (int32_t row = first; row < first + count; ++row)
        for (int32_t c = 0; c < kColumns; ++c)
            if (Get(row, c) != (row == defaultRow)) return false;
    return true;
}

void YArpMatrix::StoreGrid(YXMLStore& store, const char* key, int32_t first, int32_t count,
                           int32_t defaultRow, bool partial) {
    const YString name = YString::ConstructAnsi(key);
    const int32_t size = count * kColumns;
    uint8_t bytes[kRows * kColumns] = {};
    if (store.IsWriting()) {
        if (IsDefaultGrid(first, count, defaultRow)) return;
        // Cells go row by row: byte 35 is row first + 1, column 3.
        for (int32_t i = 0; i < size; ++i) bytes[i] = Get(first + i / kColumns, i % kColumns) ? 1 : 0;
        YXMLBinaryValue::Set(store.item->GetOrAddSubItem(name), bytes, size, true);
        return;
    }
    const YXMLItem* item = store.item->FindSubItem(name);
    // Strictness 1: a shorter value reads what it has; a malformed one reads nothing.
    const int64_t read = item ? YXMLBinaryValue::ReadBytes(*item, bytes, size, true, 1) : 0;
    // A partial grid accepts any non-empty read; the others need every cell, 160 bytes for the
    // octaves and 128 for each factor grid.
    if (read <= 0 || (!partial && read != size)) {
        SetGridDefault(first, count, defaultRow);
        return;
    }
    // Cells past the bytes read go off rather than to their default: a note value of 320 bytes
    // sets rows 0 .. 9 and clears rows 10 .. 24, the up row included.
    for (int32_t i = 0; i < size; ++i) Set(first + i / kColumns, i % kColumns, i < read && bytes[i] != 0);
}

void YArpMatrix::Store(YXMLStore& store) {
    if (!store.item) return;
    StoreGrid(store, "Matrix", 0, kNoteRows, kUpRow, true);
    // Has to come before the octave grid is written, so that empty columns are saved with octave 0
    // on and a grid that thereby equals its default is left out. On a load it has no lasting
    // effect, as the next call sets every octave cell.
    FillEmptyOctaveColumns();
    StoreGrid(store, "OctaveMatrix", kOctaveRow, kOctaveRows, kOctaveZeroRow, false);
    StoreGrid(store, "VelocityMatrix", kVelocityRow, kFactorRows, kVelocityRow, false);
    StoreGrid(store, "LengthMatrix", kLengthRow, kFactorRows, kLengthRow, false);
    StoreGrid(store, "ProbabilityMatrix", kProbabilityRow, kFactorRows, kProbabilityRow, false);
}
