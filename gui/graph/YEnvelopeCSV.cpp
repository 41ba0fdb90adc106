#include "gui/graph/YEnvelopeCSV.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "runtime/YLock.h"

namespace {

YString LatinText(std::string_view bytes) {
    YString text;
    for (char c : bytes) text.Append(char16_t(uint8_t(c)));
    return text;
}

[[noreturn]] void Fail(const char* context, const char* what, const std::string& path, int32_t code) {
    std::ostringstream message;
    message << what << ' ' << path << '.';
    throw YException(YString::FromUtf8(context), YString::FromUtf8(message.str().c_str()), code);
}

} // namespace

namespace YEnvelopeCSV {

std::string Format(const YEnvelope& envelope) {
    std::string text;
    auto hold = YScopedLock::IfAny(envelope.GetLock(), true, 0);
    for (int32_t i = 0; i < envelope.GetPointCount(); ++i) {
        const YEnvelopePoint& p = envelope.GetPoint(i);
        // The framework's formatter: a point as the decimal mark whatever
        // the process's locale (a host may set one with a comma).
        text += YFormatter(YString::Static("{0.6};{1.6}")).AddReal(p.x).AddReal(p.y).GetResult().ToUtf8();
        text += "\r\n";
    }
    return text;
}

void Export(const YEnvelope& envelope, const std::string& path) {
    const std::string text = Format(envelope);
    std::string temporary = path;
    temporary.append(".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) Fail("YEnvelopeCSV::Export", "Could not create the file", temporary, YException::kOpen);
        out.write(text.data(), std::streamsize(text.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            Fail("YEnvelopeCSV::Export", "Could not write the file", temporary, YException::kOpen);
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        Fail("YEnvelopeCSV::Export", "Could not replace the file", path, YException::kOpen);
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
        ++lineNumber;
        line.clear();
        for (size_t i = at; i < end; ++i) {
            if (text[i] == '\0') break;
            if (text[i] != '\r') line.push_back(text[i]);
        }
        at = end + 1;
        size_t separator = line.find(';');
        if (separator == std::string::npos) separator = line.find(',');
        if (separator == std::string::npos) separator = line.find('\t');
        if (separator == std::string::npos) continue;
        double x = LatinText(std::string_view(line).substr(0, separator)).ToReal();
        double y = LatinText(std::string_view(line).substr(separator + 1)).ToReal();
        if (!std::isfinite(x) || !std::isfinite(y)) {
            if (result.notFinite++ == 0) result.firstNotFinite = lineNumber;
            continue;
        }
        if (int32_t(points.size()) >= limit) {
            if (result.overLimit++ == 0) result.firstOverLimit = lineNumber;
            continue;
        }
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
        added = YEnvelopePoint(p.x, p.y);
    }
    envelope.Sort();
    envelope.Update();
}

ImportResult Import(YEnvelope& envelope, const std::string& path, bool replace, int32_t maxPoints) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail("YEnvelopeCSV::Import", "Could not open the file", path, YException::kOpen);
    std::error_code sizeError;
    const uintmax_t fileSize = std::filesystem::file_size(path, sizeError);
    const int64_t wanted = sizeError ? kMaxFileBytes : int64_t(std::min<uintmax_t>(fileSize, kMaxFileBytes));
    std::string text(size_t(wanted), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    if (in.bad()) Fail("YEnvelopeCSV::Import", "Could not read the file", path, YException::kOpen);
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
    const int32_t room = std::max(0, std::min(kMaxPoints, maxPoints) - (replace ? 0 : existing));
    const std::vector<ParsedPoint> points = Parse(text, minX, maxX, minY, maxY, room, result);
    Apply(envelope, points, replace);
    result.added = int32_t(points.size());

    std::ostringstream message;
    message << result.added << " points have been imported.";
    if (result.notFinite > 0)
        message << ' ' << result.notFinite
                << " lines with values that are not numbers were skipped, the first is line "
                << result.firstNotFinite << '.';
    if (result.overLimit > 0)
        message << ' ' << result.overLimit
                << " points beyond the limit of the envelope were skipped, from line "
                << result.firstOverLimit << " on.";
    if (truncated) message << " Only the first " << (kMaxFileBytes >> 20) << " MB of the file were read.";
    result.message = YString::FromUtf8(message.str().c_str());
    return result;
}

} // namespace YEnvelopeCSV
