/*
 * Sends envelope points through text files in a temporary folder and checks what comes back.
 * Export is judged by the raw bytes it leaves on disk, Parse by single lines handed to it
 * directly, and Import by the envelope's points together with the counts and message in its
 * result. Failure cases check that neither the old file nor the envelope is harmed when a file
 * cannot be written or read.
 */
#include <gtest/gtest.h>

#include <clocale>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/YException.h"
#include "gui/graph/YEnvelopeCSV.h"
#include "runtime/YLock.h"
#include "testing/YTemporaryFolder.h"

namespace {

// Binary mode keeps the \r\n line ends visible to the comparison. A file that cannot be opened
// reads as an empty string, so it shows up as a mismatch.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before an
    // import opens the file. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(YEnvelopeCSVTests, ExportWritesSixDecimalsAndRoundTrips) {
    YTemporaryFolder folder;
    // Declared before the envelope so that it outlives it: the envelope is given its address.
    YRWLock lock;
    YEnvelope envelope;
    envelope.SetLock(&lock);
    envelope.AddPoint(0, 0);
    envelope.AddPoint(1, 0.5);
    envelope.Update();
    const std::string path = folder.PathOf("points.csv");
    YEnvelopeCSV::Export(envelope, path);
    EXPECT_EQ(ReadAll(path), "0.000000;0.000000\r\n1.000000;0.500000\r\n");
    // Export writes to this name first; a finished export leaves nothing behind under it.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    YEnvelope back;
    // With replace on, this point must go: the count below is 2, not 3.
    back.AddPoint(0.3, 0.3);
    const YEnvelopeCSV::ImportResult result = YEnvelopeCSV::Import(back, path, true);
    EXPECT_EQ(result.added, 2);
    EXPECT_EQ(result.message.ToUtf8(), "2 points have been imported.");
    ASSERT_EQ(back.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(back.GetPoint(1).y, 0.5);
    // Read points take the default shape: type 1, lock sides, proportional, integral curvature.
    EXPECT_EQ(back.GetPoint(0).type, 1);
    // The mask keeps the low byte only, so higher flag bits are not checked.
    EXPECT_EQ(back.GetPoint(0).flags & 0xFF, 0x8Cu);
}

// The numbers are written with a point whatever the process's locale says
// (a host may run with a comma for decimals), and a tiny one as 0.
TEST(YEnvelopeCSVTests, ExportWritesPointsWhateverTheLocale) {
    YTemporaryFolder folder;
    YEnvelope envelope;
    // Plain formatting to six decimals would turn such a value into -0.000000; the file must hold
    // 0 without the sign.
    envelope.AddPoint(0.25, -0.0000004);
    envelope.AddPoint(1, 0.5);
    envelope.Update();
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
    const std::string path = folder.PathOf("points.csv");
    YEnvelopeCSV::Export(envelope, path);
    // The locale belongs to the whole process, so it is put back before the test can skip or fail.
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!german) GTEST_SKIP() << "no de_DE.utf8 locale on this machine";
    EXPECT_EQ(ReadAll(path), "0.250000;0.000000\r\n1.000000;0.500000\r\n");
}

// A failed export keeps the old file whole.
TEST(YEnvelopeCSVTests, AFailedExportKeepsTheOldFile) {
    YTemporaryFolder folder;
    const std::string path = folder.PathOf("kept.csv");
    WriteAll(path, "old");
    // The temporary file cannot be made: a folder of that name is in the way.
    std::filesystem::create_directory(path + ".tmp");
    YEnvelope envelope;
    envelope.AddPoint(0, 0);
    EXPECT_THROW(YEnvelopeCSV::Export(envelope, path), YException);
    EXPECT_EQ(ReadAll(path), "old");
    // Replace is on, yet the point survives: the envelope is not emptied until the file has been
    // read.
    EXPECT_THROW(YEnvelopeCSV::Import(envelope, folder.PathOf("missing.csv"), true), YException);
    EXPECT_EQ(envelope.GetPointCount(), 1) << "a file that cannot be read changes nothing";
}

TEST(YEnvelopeCSVTests, LinesReadByTheirFirstSeparator) {
    using namespace std::literals;
    struct Case {
        // A string_view with a known length keeps the embedded \0 of one case; a plain C string
        // would end there.
        std::string_view line;
        int32_t points;
        double x, y;
    };
    // A semicolon wins over a comma even when the comma comes first: 0,5;0,25 splits into 0.5 and
    // 0.25, with the commas read as decimal points. Without a semicolon a comma or tab separates,
    // but a space does not. In 0.6;2;3 the rest after the first semicolon, 2;3, is not a number,
    // so the line is dropped. A finite value out of range is clamped instead: -4 becomes 0.
    const Case cases[] = {
        {"0,5;0,25"sv, 1, 0.5, 0.25},
        {"0.5,0.25"sv, 1, 0.5, 0.25},
        {"0.5\t0.25"sv, 1, 0.5, 0.25},
        {" +0.5 ; 0.25\t"sv, 1, 0.5, 0.25},
        {"5e-1;2.5E-1"sv, 1, 0.5, 0.25},
        {""sv, 0, 0, 0},
        {"-4;0.5"sv, 1, 0, 0.5},
        {"0.5\r;0.75\r"sv, 1, 0.5, 0.75},
        {"0.25;0.5\0;0.9"sv, 1, 0.25, 0.5},
        // Not two finite numbers: no point.
        {"x;y"sv, 0, 0, 0},
        {"abc;0.5"sv, 0, 0, 0},
        {"0.5;abc"sv, 0, 0, 0},
        {"nan;0.5"sv, 0, 0, 0},
        {"0.5;inf"sv, 0, 0, 0},
        {"0.5x;0.5"sv, 0, 0, 0},
        {"0.5;"sv, 0, 0, 0},
        {"0.5 0.25"sv, 0, 0, 0},
        {"0.6;2;3"sv, 0, 0, 0},
        {"0x1;0.5"sv, 0, 0, 0},
        {"1e999;0.5"sv, 0, 0, 0},
        {"0.5;-1e999"sv, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh result for each line, so the counts do not add up across cases.
        YEnvelopeCSV::ImportResult result;
        const auto points = YEnvelopeCSV::Parse(c.line, 0, 1, 0, 1, 4096, result);
        ASSERT_EQ(int32_t(points.size()), c.points) << c.line;
        // An empty line gives no point but is not counted as skipped either.
        EXPECT_EQ(result.notNumbers, !c.line.empty() && c.points == 0 ? 1 : 0) << c.line;
        if (c.points == 0) continue;
        EXPECT_DOUBLE_EQ(points[0].x, c.x) << c.line;
        EXPECT_DOUBLE_EQ(points[0].y, c.y) << c.line;
    }
}

// Hostile files: values that are not finite are skipped, the count is
// capped, and the message names the lines left out.
TEST(YEnvelopeCSVTests, ImportSkipsAndCapsAndNamesWhatItLeftOut) {
    YTemporaryFolder folder;
    const std::string path = folder.PathOf("big.csv");
    std::string text = "0.5;1e999\n";
    // The digits follow "0." directly, so x is neither sorted nor unique: 1, 10 and 100 all give
    // 0.1. The order check below therefore allows equal neighbours.
    for (int32_t i = 0; i < 5000; ++i) text += "0." + std::to_string(i) + ";0.5\n";
    WriteAll(path, text);

    YEnvelope envelope;
    envelope.AddPoint(0.1, 0.1);
    envelope.AddPoint(0.9, 0.9);
    envelope.Update();
    // Replace off: the points join the old ones, within the owner's maximum.
    const auto result = YEnvelopeCSV::Import(envelope, path, false, 100);
    EXPECT_EQ(result.added, 98);
    EXPECT_EQ(envelope.GetPointCount(), 100);
    EXPECT_EQ(result.notNumbers, 1);
    EXPECT_EQ(result.firstNotNumbers, 1);
    EXPECT_EQ(result.overLimit, 5000 - 98);
    EXPECT_EQ(result.firstOverLimit, 100);
    EXPECT_NE(result.message.ToUtf8().find("98 points have been imported."), std::string::npos);
    EXPECT_NE(result.message.ToUtf8().find("line 1."), std::string::npos);
    for (int32_t i = 1; i < envelope.GetPointCount(); ++i)
        EXPECT_LE(envelope.GetPoint(i - 1).x, envelope.GetPoint(i).x) << "sorted once";

    // Replace on with no usable line empties the envelope.
    WriteAll(path, "no points here\n\n");
    const auto none = YEnvelopeCSV::Import(envelope, path, true);
    EXPECT_EQ(none.added, 0);
    // Unlike a missing file, a readable file without points does empty the envelope.
    EXPECT_EQ(envelope.GetPointCount(), 0);
    EXPECT_EQ(none.message.ToUtf8(),
              "0 points have been imported. 1 line that is not two numbers was skipped: line 1.");
}

// What the message says, one or many of each.
TEST(YEnvelopeCSVTests, TheMessageCountsPointsAndSkippedLinesInTheirNumber) {
    YTemporaryFolder folder;
    const std::string path = folder.PathOf("points.csv");
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c :
         {Case{"0.5;0.5\n", "1 point has been imported."},
          Case{"abc;0.5\n0.5;0.5\n0.2;0.1\n", "2 points have been imported. 1 line that is not two "
                                              "numbers was skipped: line 1."},
          Case{"0.5;0.5\n\nnan;0\ninf;1\n0.1;0.1\n", "2 points have been imported. 2 lines that "
                                                     "are not two numbers were skipped, the first "
                                                     "is line 3."}}) {
        WriteAll(path, c.text);
        YEnvelope envelope;
        EXPECT_EQ(YEnvelopeCSV::Import(envelope, path, true).message.ToUtf8(), c.message) << c.text;
    }
    // Random bytes import next to nothing, and say how much they skipped.
    std::string noise(1 << 20, '\0');
    uint32_t state = 12345;
    // A fixed seed gives the same bytes on every run, and the unsigned arithmetic wraps by
    // definition. The top byte is used because the low bits of such a generator repeat quickly.
    // About one byte in 256 is a newline, so 1 MiB makes some 4096 lines, far above the 100 asked
    // for.
    for (char& byte : noise) byte = char((state = state * 1103515245u + 12345u) >> 24);
    WriteAll(path, noise);
    YEnvelope envelope;
    const auto result = YEnvelopeCSV::Import(envelope, path, true);
    EXPECT_LE(result.added, 2);
    EXPECT_GT(result.notNumbers, 100);
    EXPECT_NE(result.message.ToUtf8().find("lines that are not two numbers were skipped"), std::string::npos);
}
