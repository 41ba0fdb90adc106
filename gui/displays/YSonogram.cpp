/*
 * Turns analysis frames into a scrolling picture in two steps. OnNewSpectrum fills the next free
 * block of the pending pool on the audio thread; Paint drains the pool into the ring of rows under
 * the same lock and, with the lock released, turns rows into strip lines and blits them. The ring
 * keeps the spectra as they arrived, so UpdateCache can ask for a full render when the view,
 * palette, gain or size changes. Until the first paint has sized the ring, arriving frames are
 * ignored.
 */
#include "gui/displays/YSonogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/YException.h"
#include "dsp/YSmoothingBank.h"
#include "dsp/YSpectrumAnalyzerCore.h"
#include "graphics/YDrawer.h"
#include "gui/graph/YGraphEditor.h"

namespace {

// The negated test makes a NaN on either side count as a difference, which leads to a new render
// rather than a stale image.
bool SonogramDiffers(double a, double b) noexcept {
    return !(std::fabs(a - b) < 1e-10);
}

std::unique_ptr<float[]> ZeroedSpectrumRow() {
    return std::make_unique<float[]>(size_t(YAnalyzerDisplayView::kPoints));
}

} // namespace

Sonogram::Sonogram() {
    showColorValues = false;
    ClearHistory();
}

Sonogram::~Sonogram() {
    StopListening();
}

void Sonogram::Listen(YAnalyzerInput& input) {
    if (std::find(inputs.begin(), inputs.end(), &input) != inputs.end()) return;
    inputs.push_back(&input);
    input.AddListener(this);
}

void Sonogram::StopListening() noexcept {
    for (YAnalyzerInput* input : inputs) input->RemoveListener(this);
    inputs.clear();
}

const uint32_t* Sonogram::GetPalette() const noexcept {
    return analyzer ? analyzer->colors : kDefaultPalette;
}

void Sonogram::GetSpectrum(float* out) {
    std::fill(out, out + kPoints, 0.0f);
}

void YAnalyzerSonogram::GetSpectrum(float* out) {
    if (!analyzer || !input) {
        std::fill(out, out + kPoints, 0.0f);
        return;
    }
    analyzer->ComputeSpectrum(*input, out, sourceIndex, GetDeharmonize());
}

void Sonogram::OnNewSpectrum(YAnalyzerInput&) noexcept {
    // The length is atomic so that it can be read before the lock is tried. At 0 there is no ring,
    // and the frame is not counted as dropped.
    if (historyLength.load(std::memory_order_relaxed) <= 0) return;
    // The GUI holds the lock only to take the pending frames; a frame that
    // meets it then is dropped rather than making the audio thread wait.
    YTriedLock hold(lock, 1);
    if (!hold.Holds() || pendingCount >= int32_t(pending.size())) {
        droppedFrames.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    try {
        // The count rises after the block is filled: if GetSpectrum throws, the block stays free
        // and the next frame writes over it.
        GetSpectrum(pending[size_t(pendingCount)].get());
        ++pendingCount;
    } catch (...) {
        droppedFrames.fetch_add(1, std::memory_order_relaxed);
    }
}

// Frees the rows and the pool, while the strips stay allocated. The zero length turns later frames
// away and differs from the next paint's height, so UpdateCache builds the pool and the ring
// afresh.
void Sonogram::ClearHistory() {
    YScopedLock hold(lock);
    history.clear();
    history.shrink_to_fit();
    pending.clear();
    pending.shrink_to_fit();
    pendingCount = 0;
    historyLength.store(0, std::memory_order_relaxed);
    writeIndex = 0;
    renderIndex = 0;
    rowsToRender = 0;
    // The next paint sizes the ring again and renders every row.
    cache = RenderCache{};
}

void Sonogram::ResizeHistory(int32_t rows, bool shrink) {
    rows = std::max(rows, 0);
    while (int32_t(history.size()) < rows) history.push_back(ZeroedSpectrumRow());
    if (shrink && int32_t(history.size()) > rows) {
        history.resize(size_t(rows));
        history.shrink_to_fit();
    }
}

void Sonogram::ResizeStrips(int32_t count, bool shrink) {
    count = std::max(count, 0);
    while (int32_t(strips.size()) < count) strips.push_back(std::make_unique<YBitmap>());
    if (shrink && int32_t(strips.size()) > count) {
        strips.resize(size_t(count));
        strips.shrink_to_fit();
    }
}

void Sonogram::CreateBitmap(YGraphEditor& editor, int32_t row) {
    GuardBorder("Sonogram::CreateBitmap", [&] {
        const YRect& plot = editor.GetPlotRect();
        const int32_t width = int32_t(std::min<int64_t>(plot.Width(), 1 << 15));
        if (width <= 0 || row < 0 || row >= int32_t(history.size())) return;
        YBitmap& strip = *strips[size_t(row / kStripRows)];
        strip.Create(width, kStripRows);
        strip.SetChanged();
        // The filters work in place, so they get a copy; the stored row must stay raw or a second
        // render would apply them twice.
        std::memcpy(spectrum, history[size_t(row)].get(), sizeof(spectrum));
        if (analyzer) analyzer->ApplyPrefilter(spectrum);
        // The qualified name is needed: Sonogram's own ApplyDisplayChain takes no argument, does
        // nothing and hides the one that takes a buffer.
        YAnalyzerDisplayView::ApplyDisplayChain(spectrum);
        ComputeLevels();
        const double start = editor.ViewStartX(), span = editor.ViewEndX() - editor.ViewStartX();
        ChooseSampler(span, width);
        const uint32_t* palette = GetPalette();
        uint32_t* line = &strip.At(0, row % kStripRows);
        // A one-pixel plot shows the start of the view.
        const double step = width > 1 ? span / double(width - 1) : 0.0;
        for (int32_t j = 0; j < width; ++j) line[j] = BlendPalette(palette, Sample(start + step * j));
    });
}

// Compares the state that shapes the image with that of the last render and returns true when the
// caller must render the rows again. A new height also resizes the ring and strips, which puts
// both positions back to 0 and discards frames still pending.
bool Sonogram::UpdateCache(YGraphEditor& editor, int32_t height) {
    RenderCache now;
    now.slope = GetSlope();
    now.gain = GetGain();
    if (smoothingBank) {
        now.minWidth = smoothingBank->minWidth;
        now.maxWidth = smoothingBank->maxWidth;
    }
    now.viewStart = editor.ViewStartX();
    now.viewEnd = editor.ViewEndX();
    now.floordB = GetFloordB();
    now.width = int32_t(editor.GetPlotRect().Width());
    std::memcpy(now.palette, GetPalette(), sizeof(now.palette));
    const bool same =
        height == GetHistoryLength() && now.width == cache.width &&
        !SonogramDiffers(now.slope, cache.slope) && !SonogramDiffers(now.gain, cache.gain) &&
        !SonogramDiffers(now.minWidth, cache.minWidth) && !SonogramDiffers(now.maxWidth, cache.maxWidth) &&
        !SonogramDiffers(now.viewStart, cache.viewStart) && !SonogramDiffers(now.viewEnd, cache.viewEnd) &&
        !SonogramDiffers(now.floordB, cache.floordB) &&
        std::memcmp(now.palette, cache.palette, sizeof(now.palette)) == 0;
    if (same) return false;
    cache = now;
    if (height != GetHistoryLength()) {
        // The pool is made here, on the GUI thread, so that the audio
        // thread never allocates; it is kept at its full size.
        std::vector<std::unique_ptr<float[]>> pool;
        // Allocated before the lock is taken, so the audio thread does not lose frames to the
        // allocation.
        if (pending.empty() && height > 0) {
            pool.reserve(kMaxPending);
            for (int32_t i = 0; i < kMaxPending; ++i) pool.push_back(ZeroedSpectrumRow());
        }
        YScopedLock hold(lock);
        if (!pool.empty()) pending.swap(pool);
        pendingCount = 0;
        writeIndex = 0;
        renderIndex = 0;
        rowsToRender = 0;
        ResizeHistory(height, true);
        // Rounds up to whole strips: 64 rows need 1, 65 need 2, and 0 need none.
        ResizeStrips((height - 1 + kStripRows) / kStripRows, true);
        historyLength.store(height, std::memory_order_relaxed);
    }
    return true;
}

void Sonogram::Paint(YGraphEditor& editor, YDrawer& drawer) {
    const YRect& plot = editor.GetPlotRect();
    if (plot.IsEmpty()) return;
    const int32_t height = int32_t(std::min<int64_t>(plot.Height(), 1 << 15));
    {
        YScopedLock hold(lock);
        const int32_t length = GetHistoryLength();
        for (int32_t k = 0; k < pendingCount && length > 0; ++k) {
            std::memcpy(history[size_t(writeIndex)].get(), pending[size_t(k)].get(), sizeof(float) * kPoints);
            writeIndex = (writeIndex + 1) % length;
        }
        // Counted rather than read from the two positions: a whole ring of
        // new frames brings the write position back to the render position.
        if (length > 0) rowsToRender = std::min(rowsToRender + pendingCount, length);
        pendingCount = 0;
    }
    const int32_t length = GetHistoryLength();
    for (; rowsToRender > 0 && length > 0; --rowsToRender) {
        CreateBitmap(editor, renderIndex);
        renderIndex = (renderIndex + 1) % length;
    }
    // Runs after the new rows are drained and rendered, because it may resize the ring and reset
    // the positions they rely on.
    if (UpdateCache(editor, height))
        for (int32_t row = 0; row < GetHistoryLength(); ++row) CreateBitmap(editor, row);

    const int32_t rows = GetHistoryLength();
    if (rows <= 0) return;
    const uint32_t styleAlpha = drawer.GetColor(1) >> 24;
    const int32_t factor = int32_t(std::clamp(alphaFactor * 255.0f, 0.0f, 255.0f)) % 256;
    // Adding 1 before the shift keeps full strength exact: factor 255 gives 256 * styleAlpha >> 8
    // = styleAlpha, and factor 127 with a style alpha of 255 gives 127.
    const uint8_t alpha = uint8_t(((factor + 1) * int32_t(styleAlpha)) >> 8);
    int32_t y = plot.y1;
    auto pass = [&](int32_t from, int32_t to) {
        for (int32_t r = from; r < to;) {
            // A run stops at a strip border: from row 60 to 200 the runs are 4, 64, 64 and 8 rows.
            const int32_t run = std::min(kStripRows - r % kStripRows, to - r);
            const YBitmap& strip = *strips[size_t(r / kStripRows)];
            if (strip.HasPixels())
                drawer.BitBlt(YRect{plot.x1, y, plot.x2, y + run - 1}, &strip, YPoint{0, r % kStripRows},
                              alpha, YMixingMode::AlphaBlend);
            y += run;
            r += run;
        }
    };
    // The oldest row first, from the top: the newest is always at the bottom.
    pass(writeIndex, rows);
    // y carries on from the first pass: with 300 rows and a write index of 100, rows 100 to 299
    // fill the top 200 lines and rows 0 to 99 the rest.
    pass(0, writeIndex);
}
