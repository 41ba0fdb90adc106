#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "plugin/core/YControlGrid.h"

TEST(YControlGridTests, PointsFallEveryLengthSamplesWhereverTheStepsEnd) {
    for (int32_t step : {1, 7, 32, 50, 100}) {
        YControlGrid grid;
        grid.Restart(32);
        std::vector<int32_t> points;
        for (int32_t done = 0; done < 300;) {
            // As the driver cuts a host block of step samples at the points.
            for (int32_t left = std::min(step, 300 - done); left > 0;) {
                const int32_t h = std::min(left, grid.ToNextPoint());
                if (grid.AtPoint()) points.push_back(done);
                grid.Advance(h);
                done += h;
                left -= h;
            }
        }
        EXPECT_EQ(points, (std::vector<int32_t>{0, 32, 64, 96, 128, 160, 192, 224, 256, 288})) << step;
    }
}

TEST(YControlGridTests, ANewLengthTakesEffectAtTheNextPoint) {
    YControlGrid grid;
    grid.Restart(32);
    grid.Advance(10);
    grid.SetLength(16);
    EXPECT_EQ(grid.Length(), 32);
    EXPECT_EQ(grid.ToNextPoint(), 22);
    grid.Advance(22);
    EXPECT_TRUE(grid.AtPoint());
    EXPECT_EQ(grid.Length(), 16);
    // Steps longer than a cell, as blocks without modulation take them.
    grid.Advance(40);
    EXPECT_EQ(grid.Position(), 8);
}

TEST(YControlGridTests, TheCellInputIsTheLastCompleteCellWhateverItsPieces) {
    YControlGrid grid;
    grid.Size(2, 8);
    grid.Restart(64);
    // Held to the room for a cell's input.
    EXPECT_EQ(grid.Length(), 8);
    std::vector<float> left(8), right(8);
    for (int32_t i = 0; i < 8; ++i) left[size_t(i)] = float(i + 1), right[size_t(i)] = -float(i + 1);
    for (int32_t start : {0, 3}) {
        const int32_t n = start == 0 ? 3 : 5;
        float* const pieces[2] = {left.data() + start, right.data() + start};
        grid.Capture(pieces, 2, n);
        grid.Advance(n);
    }
    ASSERT_TRUE(grid.AtPoint());
    float* const* cell = grid.CellInputs();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(std::vector<float>(cell[0], cell[0] + 8), left);
    EXPECT_EQ(std::vector<float>(cell[1], cell[1] + 8), right);
    // A plug-in without inputs hears silence.
    grid.Capture(nullptr, 0, 8);
    grid.Advance(8);
    EXPECT_EQ(std::vector<float>(grid.CellInputs()[0], grid.CellInputs()[0] + 8),
              std::vector<float>(8, 0.0f));

    YControlGrid silent;
    silent.Restart(64);
    EXPECT_EQ(silent.CellInputs(), nullptr);
    EXPECT_EQ(silent.Length(), 64);
}

// The host's transport starts anywhere in a cell: a point falls there, the
// modulators hear what the cell had heard, then silence, and the points
// count on from there.
TEST(YControlGridTests, APointHereEndsTheCellInProgress) {
    YControlGrid grid;
    grid.Size(1, 8);
    grid.Restart(8);
    std::vector<float> heard(8, 1.0f);
    float* const pieces[1] = {heard.data()};
    grid.Capture(pieces, 1, 8);
    grid.Advance(8);
    grid.Capture(pieces, 1, 3);
    grid.Advance(3);
    grid.PointHere();
    ASSERT_TRUE(grid.AtPoint());
    EXPECT_EQ(std::vector<float>(grid.CellInputs()[0], grid.CellInputs()[0] + 8),
              (std::vector<float>{1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(grid.ToNextPoint(), 8);
    // At a point already, nothing moves.
    grid.PointHere();
    EXPECT_EQ(grid.ToNextPoint(), 8);
    EXPECT_EQ(grid.CellInputs()[0][0], 1.0f);
}
