/*
 * Renders an audio sample into a bitmap of the plot's size and blends that over the plot. Paint
 * calls UpdatePicture first, which returns early unless kStale is set or the size has changed;
 * SetSample and view changes set that flag. The waveform's colours go into the picture opaque, and
 * the graph's alpha is applied only when the picture is drawn.
 */
#include "gui/graph/YSampleGraph.h"

#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "core/YFormatter.h"
#include "graphics/YDrawer.h"
#include "gui/graph/YGraphEditor.h"

// Only the pointer is kept, so the channels must live as long as they are shown. New data written
// into the same channels needs another call, or kStale set, to appear.
void YSampleGraph::SetSample(const YSampleChannels* channels, double rate) {
    sample = channels;
    sampleRate = rate;
    currentPicture = &picture;
    picture.Free();
    options |= kStale;
}

YString YSampleGraph::DurationText(int64_t frames, double rate) {
    // A rate of 0 or a broken one has no duration to show.
    if (frames <= 0 || !(rate > 0) || !std::isfinite(rate)) return YString();
    // Rounding comes before the split into seconds and milliseconds, so 999.6 ms reads "1.000".
    // 66150 frames at 44100 give 1500 ms and "1.500".
    const double milliseconds = std::rint(double(frames) * 1000.0 / rate);
    // Keeps the conversion to int64_t within its range.
    if (!(milliseconds < 9e15)) return YString();
    const int64_t d = int64_t(milliseconds);
    YFormatter text(YString::FromUtf8("{0}.{1:03}"));
    text.AddInt(d / 1000).AddInt(d % 1000);
    return text.GetResult();
}

void YSampleGraph::UpdatePicture(YGraphEditor& editor, YDrawer& drawer) {
    YBitmap& target = *currentPicture;
    const YRect& plot = editor.GetPlotRect();
    const int32_t width = plot.x2 - plot.x1 + 1, height = plot.y2 - plot.y1 + 1;
    const int32_t n = sample ? sample->length : 0;
    // An empty sample, an empty plot or a missing channel shows nothing.
    if (!sample || n <= 0 || width <= 0 || height <= 0 || channel >= sample->channelCount || channel < -1) {
        // Without pixels Paint stops right after this call, so no old picture stays on show.
        target.Free();
        firstFrame = 0;
        lastFrame = -1;
        return;
    }
    if (!(options & kStale) && target.HasPixels() && target.GetWidth() == width &&
        target.GetHeight() == height) {
        return;
    }
    options &= uint8_t(~kStale);
    target.Create(width, height);
    const uint32_t clear = 0x00FFFFFFu;
    target.Fill(&clear);

    // Colours: the own colour and its hue + 40, else a red and a green as
    // bright as the style's colour.
    const YColor base(GetColor(editor, drawer) | 0xFF000000u);
    uint8_t hue = 0, saturation = 0, value = 0;
    base.ToHSV(hue, saturation, value);
    YColor first, second;
    if (ownColour >> 24) {
        first = base;
        // The cast wraps the hue: 240 + 40 becomes 24.
        second.FromHSV(uint8_t(hue + 40), saturation, value);
    } else {
        // The lower limit of 64 keeps the two channels visible when the style's colour is nearly
        // black.
        first.FromHSV(0, 255, std::max<uint8_t>(value, 64));
        second.FromHSV(96, 255, std::max<uint8_t>(value, 64));
    }
    const uint32_t firstColour = first.GetValue() | 0xFF000000u,
                   secondColour = second.GetValue() | 0xFF000000u;

    const bool vertical = options & kVertical;
    const double frameStart = vertical ? editor.ViewStartY() : editor.ViewStartX();
    const double frameEnd = vertical ? editor.ViewEndY() : editor.ViewEndX();
    double low = vertical ? editor.ViewStartX() : editor.ViewStartY();
    double high = vertical ? editor.ViewEndX() : editor.ViewEndY();
    // The view bounds are fractions of the sample: 0.25 to 0.75 of 1000 frames shows frames 250 to
    // 750. A bound of 1 would give frame n, hence the limit of n - 1.
    firstFrame = std::clamp(int32_t(frameStart * n), 0, n - 1);
    lastFrame = std::clamp(int32_t(frameEnd * n), 0, n - 1);

    // A copy of the description only. Narrowing it to one channel moves the copy's pointer and
    // leaves the owner's sample as it is.
    YSampleChannels shown = *sample;
    if (channel >= 0) {
        shown.channels = sample->channels + channel;
        shown.channelCount = 1;
    }
    // The analysis gets the view bounds as they are and returns before the mode's mapping below.
    if (options & kAnalysis) {
        analysis.orientation = vertical;
        analysis.firstPosition = firstFrame;
        analysis.lastPosition = lastFrame;
        analysis.viewStart = float(low);
        analysis.viewEnd = float(high);
        analysis.floor = levelFloor;
        analysis.top = secondLevelBound;
        analysis.Process(shown, sampleRate, target);
        target.SetChanged();
        return;
    }
    if (mode == 0) {
        // Maps the 0..1 value range to sample values: a view of 0.25 to 0.75 becomes -0.5 to 0.5.
        low = float(2 * low - 1);
        high = float(2 * high - 1);
    }
    const auto scale = YWaveformScale(std::clamp(mode, 0, 4));
    target.PaintWaveform(shown, vertical, firstFrame, lastFrame, low, high, &firstColour, &secondColour,
                         scale);
    target.SetChanged();
}

void YSampleGraph::Paint(YGraphEditor& editor, YDrawer& drawer) {
    if (!sample) return;
    UpdatePicture(editor, drawer);
    const YBitmap& shown = *currentPicture;
    if (!shown.HasPixels()) return;
    // Only the alpha is taken here, as the colours are already in the picture. A change of colour
    // alone does not make UpdatePicture render again.
    const uint8_t alpha = uint8_t(GetColor(editor, drawer) >> 24);
    drawer.StretchBlt(editor.GetPlotRect(), &shown, YRect{0, 0, shown.GetWidth() - 1, shown.GetHeight() - 1},
                      alpha, YMixingMode::AlphaBlend);
    if (options & kShowDuration) {
        const YString text = DurationText(sample->length, sampleRate);
        if (text.IsEmpty()) return;
        // The number is used directly as a colour with red in its low byte, so 0x000000FF becomes
        // 0xFFFF0000.
        const uint32_t index = uint32_t(colourIndex);
        const uint32_t colour =
            0xFF000000u | (index & 0xFF) << 16 | ((index >> 8) & 0xFF) << 8 | ((index >> 16) & 0xFF);
        // Through the helper, which moves the rectangle by the drawer's offset.
        if (YFont* font = drawer.GetFont(durationFont)) {
            YRect plot = editor.GetPlotRect();
            drawer.AlignedTextOut(*font, plot, text, 2, colour, YMixingMode::AlphaBlend);
        }
    }
}
