/*
 * Writes an envelope's points to a text file, one "x;y" line each, and reads such files back.
 * Export formats everything first and then replaces the target through a temporary file. Import
 * reads a bounded amount of the file, copies the envelope's ranges and point count, lets Parse
 * turn the text into clamped points, and hands them to Apply. The envelope's lock, if it has one,
 * is held for formatting, for that copy and for the change itself, but not during file access or
 * parsing. File failures throw; unusable lines are only counted and reported in the result's
 * message.
 */
#include "gui/graph/YEnvelopeCSV.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "runtime/YLock.h"

namespace {

// A side of a line as a number: the whole of it (blanks around it aside) a
// finite decimal number, with a point or a comma; otherwise none.
std::optional<double> WholeNumber(std::string_view side) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!side.empty() && blank(side.front())) side.remove_prefix(1);
    while (!side.empty() && blank(side.back())) side.remove_suffix(1);
    std::string text(side);
    // std::from_chars does not accept a leading plus sign.
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    // Makes "1,5" read as 1.5. A grouped "1,234.5" becomes "1.234.5", where parsing stops early,
    // so it is refused.
    std::replace(text.begin(), text.end(), ',', '.');
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // The finite check is needed because from_chars also reads "inf" and "nan".
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// "1 line", "2 lines".
std::string Count(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

[[noreturn]] void Fail(const char* what, const std::string& path, int32_t code) {
    std::ostringstream message;
    message << what << ' ' << path << '.';
    ThrowYException(YString::FromUtf8(message.str().c_str()), code);
}

} // namespace

namespace YEnvelopeCSV {

std::string Format(const YEnvelope& envelope) {
    std::string text;
    // Held over the whole loop, so that the count and the points belong to one state of the
    // envelope.
    auto hold = YScopedLock::IfAny(envelope.GetLock(), true, 0);
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
        const YEnvelopePoint& p = envelope.GetPoint(i);
        // The framework's formatter: a point as the decimal mark whatever
        // the process's locale (a host may set one with a comma).
        text += YFormatter(YString::Static("{0.6};{1.6}")).AddReal(p.x).AddReal(p.y).GetResult().ToUtf8();
        // Parse drops the carriage return again, and looks for the semicolon before any other
        // separator.
        text += "\r\n";
    }
    return text;
}

void Export(const YEnvelope& envelope, const std::string& path) {
    const std::string text = Format(envelope);
    // The target keeps its old content until the rename, so a failed write does not damage it. The
    // temporary file lies beside the target, which keeps the rename within one directory.
    std::string temporary = path;
    temporary.append(".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) Fail("Could not create the file", temporary, YException::kOpen);
        out.write(text.data(), std::streamsize(text.size()));
        // Closed before the check, since buffered data may fail to reach the disk only at this
        // point.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            Fail("Could not write the file", temporary, YException::kOpen);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        Fail("Could not replace the file", path, YException::kOpen);
    }
}

std::vector<ParsedPoint> Parse(std::string_view text, double minX, double maxX, double minY, double maxY,
                               int32_t limit, ImportResult& result) {
    std::vector<ParsedPoint> points;
    int64_t lineNumber = 0;
    size_t at = 0;
    std::string line;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        // Blank lines count too, so that reported numbers match those in a text editor.
        ++lineNumber;
        line.clear();
        for (size_t i = at; i < end; ++i) {
            if (text[i] == '\0') break;
            if (text[i] != '\r') line.push_back(text[i]);
        }
        at = end + 1;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // The order lets decimal commas work beside a semicolon: "0,5;1,25" gives 0.5 and 1.25,
        // while "1,2" splits at the comma into 1 and 2. Only the first separator splits, so
        // "1;2;3" leaves "2;3" as the second side and is skipped.
        size_t separator = line.find(';');
        if (separator == std::string::npos) separator = line.find(',');
        if (separator == std::string::npos) separator = line.find('\t');
        const std::optional<double> readX = separator == std::string::npos
                                                ? std::nullopt
                                                : WholeNumber(std::string_view(line).substr(0, separator));
        const std::optional<double> readY = separator == std::string::npos
                                                ? std::nullopt
                                                : WholeNumber(std::string_view(line).substr(separator + 1));
        if (!readX || !readY) {
            if (result.notNumbers++ == 0) result.firstNotNumbers = lineNumber;
            continue;
        }
        double x = *readX, y = *readY;
        // Tested after the numbers, so overLimit counts only lines that would have been points.
        if (int32_t(points.size()) >= limit) {
            if (result.overLimit++ == 0) result.firstOverLimit = lineNumber;
            continue;
        }
        // Values outside the envelope's ranges are moved to the nearest limit, not dropped.
        x = std::max(minX, std::min(maxX, x));
        y = std::max(minY, std::min(maxY, y));
        points.push_back({x, y});
    }
    return points;
}

void Apply(YEnvelope& envelope, const std::vector<ParsedPoint>& points, bool replace) {
    // Storage first, outside the lock, so that the hold only copies.
    envelope.ReservePoints(int32_t(points.size()) + (replace ? 0 : envelope.GetPointCount()));
    auto hold = YScopedLock::IfAny(envelope.GetLock(), true, 1);
    if (replace) envelope.RecyclePoints();
    for (const ParsedPoint& p : points) {
        YEnvelopePoint& added = envelope.AddPoint(p.x, p.y);
        // Overwrites the whole point, so that its other fields hold the constructor's values,
        // whatever AddPoint left in them.
        added = YEnvelopePoint(p.x, p.y);
    }
    // The lines may come in any order of x, so the points are sorted before Update runs.
    envelope.Sort();
    envelope.Update();
}

ImportResult Import(YEnvelope& envelope, const std::string& path, bool replace, int32_t maxPoints) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("Could not open the file", path, YException::kOpen);
    std::error_code sizeError;
    const uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
    // With an unknown size the buffer takes the full cap, and gcount below trims it to what was
    // read.
    const int64_t wanted = sizeError ? kMaxFileBytes : int64_t(std::min<uintmax_t>(fileSize, kMaxFileBytes));
    std::string text(size_t(wanted), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // A read that meets the end early sets the fail and end flags but not bad, so a short file is
    // no error.
    if (in.bad()) Fail("Could not read the file", path, YException::kOpen);
    text.resize(size_t(in.gcount()));
    const bool truncated = !sizeError && fileSize > uintmax_t(kMaxFileBytes);

    ImportResult result;
    double minX, maxX, minY, maxY;
    int32_t existing;
    {
        auto hold = YScopedLock::IfAny(envelope.GetLock(), true, 0);
        minX = envelope.GetMinX(), maxX = envelope.GetMaxX(), minY = envelope.GetMinY(),
        maxY = envelope.GetMaxY();
        existing = envelope.GetPointCount();
    }
    // Appending leaves only the free places: with a limit of 100 and 90 points present there is
    // room for 10, when replacing for 100. An envelope already over the limit gives 0.
    const int32_t room = std::max(0, std::min(kMaxPoints, maxPoints) - (replace ? 0 : existing));
    const std::vector<ParsedPoint> points = Parse(text, minX, maxX, minY, maxY, room, result);
    Apply(envelope, points, replace);
    result.added = int32_t(points.size());

    std::ostringstream message;
    message << Count(result.added, "point has", "points have") << " been imported.";
    if (result.notNumbers == 1)
        message << " 1 line that is not two numbers was skipped: line " << result.firstNotNumbers << '.';
    else if (result.notNumbers > 1)
        message << ' ' << result.notNumbers
                << " lines that are not two numbers were skipped, the first is line "
                << result.firstNotNumbers << '.';
    if (result.overLimit == 1)
        message << " 1 point beyond the limit of the envelope was skipped: line " << result.firstOverLimit
                << '.';
    else if (result.overLimit > 1)
        message << ' ' << result.overLimit
                << " points beyond the limit of the envelope were skipped, from line "
                << result.firstOverLimit << " on.";
    if (truncated) message << " Only the first " << (kMaxFileBytes >> 20) << " MB of the file were read.";
    result.message = YString::FromUtf8(message.str().c_str());
    return result;
}

} // namespace YEnvelopeCSV
