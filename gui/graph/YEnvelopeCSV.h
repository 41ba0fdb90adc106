#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/YString.h"
#include "parameters/envelope/YEnvelope.h"

// Envelope point files: one "x;y" line per point. Lines are read up to LF
// (CR skipped, a NUL ends the line), one character per byte; the separator
// is the first ";", else the first ",", else the first TAB. Each side must
// be wholly one finite number (blanks around it allowed, a decimal point or
// comma): a line that is not two numbers ("abc;0.5", "nan;0", "x;y",
// "1;2;3", a line without a separator) holds no point and is skipped, and
// only blank lines are passed over without a word. Values are held to the
// envelope's ranges.
// Hostile files: at most kMaxFileBytes are read and at most kMaxPoints points
// taken (fewer when the owner allows fewer); the message names what was
// left out.
// Threads: parsing and file work run without the envelope's lock; the points
// go in under one short exclusive hold, sorted and updated once.
namespace YEnvelopeCSV {

constexpr int64_t kMaxFileBytes = 16 << 20;
constexpr int32_t kMaxPoints = 4096;

struct ParsedPoint {
    double x, y;
};

struct ImportResult {
    int32_t added = 0;
    // Lines that are not two finite numbers, and points beyond the limit.
    int32_t notNumbers = 0;
    int32_t overLimit = 0;
    // The first line number (from 1) of each kind left out, or 0.
    int64_t firstNotNumbers = 0;
    int64_t firstOverLimit = 0;
    // "{0} points have been imported." ("1 point has been ...") and what
    // was skipped.
    YString message;
};

// The file text of the points: "{x};{y}" with six decimals, CR LF each.
std::string Format(const YEnvelope& envelope);
// Writes the points atomically: a temporary file beside path, then a rename,
// so that a failure keeps the old file. Reads under the lock shared. Throws
// YException when the file cannot be written.
void Export(const YEnvelope& envelope, const std::string& path);

// The points of a file text, held to the ranges; at most limit points.
std::vector<ParsedPoint> Parse(std::string_view text, double minX, double maxX, double minY, double maxY,
                               int32_t limit, ImportResult& result);
// Adds the points (replacing the old ones with replace) under one exclusive
// hold: sorted, updated and counted once. The caller announces.
void Apply(YEnvelope& envelope, const std::vector<ParsedPoint>& points, bool replace);
// Reads the file (at most kMaxFileBytes; YException when it cannot be read,
// before anything changes), parses outside the lock, then applies. maxPoints
// caps the envelope's count after the import.
ImportResult Import(YEnvelope& envelope, const std::string& path, bool replace,
                    int32_t maxPoints = kMaxPoints);

} // namespace YEnvelopeCSV
