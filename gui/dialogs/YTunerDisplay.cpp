/*
 * Shows a tuner's reading as one note with a needle or as one bar per string, and lets the mouse
 * switch it or open its settings. Paint chooses the view on each call: a caption while switched
 * off, otherwise PaintStrings or PaintSingleNote as ShowsPolyView decides. The tracker and the
 * analyser may each be null, and which of them is there decides the switch, the caption and the
 * view. Both are pointed at the display's settings record on construction and handed back on
 * destruction, so the record has to stay in place in between.
 */
#include "gui/dialogs/YTunerDisplay.h"

#include <algorithm>
#include <cmath>

#include "core/YColor.h"
#include "core/YException.h"
#include "core/YValueText.h"
#include "dsp/YTunerPitchAnalysis.h"
#include "graphics/YDrawer.h"
#include "gui/core/YStyleBase.h"
#include "gui/dialogs/YTunerSettingsWindow.h"

namespace YTunerDisplayDetail {

// Text through the drawer's helper, which moves the rectangle by the
// drawer's offset (a control paints through one in its window).
inline void ScreenText(YDrawer& drawer, YFont* font, YRect r, const YString& text, uint8_t alignment,
                       uint32_t colour) {
    // Without a font nothing is drawn, so callers may pass on a failed font lookup.
    if (font) drawer.AlignedTextOut(*font, r, text, alignment, colour, YMixingMode::AlphaBlend);
}

constexpr uint32_t kFlat = 0xFF7F4040u, kInTune = 0xFF3F7F4Bu, kSharp = 0xFF3F647Fu;
constexpr uint8_t kCentred = YTextAlign::kCentre | YTextAlign::kVerticalCentre | YTextAlign::kSingleLine;
constexpr int32_t kMinimumStringsForPolyView = 5;

// The alpha is cut to its low eight bits, not limited: 256 would give 0, so callers bring it into
// 0 to 255 first.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) noexcept {
    return (colour & 0x00FFFFFFu) | (alpha & 0xFF) << 24;
}

// With plus equal to times an opaque colour gets exactly that alpha: (255 * 80 + 80) >> 8 = 80.
uint32_t Faded(uint32_t colour, uint32_t times, uint32_t plus) noexcept {
    return WithAlpha(colour, ((colour >> 24) * times + plus) >> 8);
}

// A null font measures as 0, which passes the layout test in PaintSingleNote.
int32_t Width(YFont* font, const YString& text) {
    int32_t w = 0, h = 0;
    if (font) font->MeasureText(text, w, h);
    return w;
}

} // namespace YTunerDisplayDetail

YTunerDisplay::YTunerDisplay(YControl* parent, const YString& controlId, YPolyTunerAnalyzer* analyzer,
                             YTunerPitchTracker* tracker)
    : YControl(parent, controlId), Tracker(tracker), Analyzer(analyzer) {
    controlType = 5;
    size = {300, 100};
    SetFont(4);
    if (Tracker) Tracker->Settings = Settings;
    if (Analyzer) Analyzer->Settings = Settings;
}

YTunerDisplay::~YTunerDisplay() {
    // The window refers back to this display and its record, so it goes before the analyses are
    // handed back.
    SettingsWindow.reset();
    // The analyses may outlive the display: they return to their own records.
    if (Tracker && Tracker->Settings == Settings) Tracker->Settings = &Tracker->OwnSettings;
    // The comparison leaves alone an analysis that has meanwhile been given another record.
    if (Analyzer && Analyzer->Settings == Settings) Analyzer->Settings = &Analyzer->OwnSettings;
}

// With both analyses attached the tracker's switch also governs the polyphonic view.
bool YTunerDisplay::IsSwitchedOn() const noexcept {
    return Tracker ? Settings->TunerEnabled : Settings->PolyTunerEnabled;
}

void YTunerDisplay::SetSwitchedOn(bool on) noexcept {
    (Tracker ? Settings->TunerEnabled : Settings->PolyTunerEnabled) = on;
}

// The caption names the one analysis present. With both attached it is the plain "Disabled".
YString YTunerDisplay::GetDisabledText() const {
    if (!Analyzer) return YString::Static("Tuner Disabled");
    if (!Tracker) return YString::Static("PolyTuner Disabled");
    return YString::Static("Disabled");
}

// Without kAutoPolyView, or without a tracker to fall back on, an analyser means the polyphonic
// view at all times. Otherwise five strings that have a note must be detected at once, so a tuning
// with four notes set stays in the single-note view.
bool YTunerDisplay::ShowsPolyView() const {
    if (!Analyzer || (Flags & kMonoViewOnly)) return false;
    if (!(Flags & kAutoPolyView) || !Tracker) return true;
    int32_t detected = 0;
    for (int32_t s = 0; s < YPolyTunerAnalyzer::kStringCount; ++s)
        if (Settings->Note[s] >= 0 && Analyzer->IsDetected(s)) ++detected;
    return detected >= YTunerDisplayDetail::kMinimumStringsForPolyView;
}

uint32_t YTunerDisplay::NoteColour(double deviation) noexcept {
    using namespace YTunerDisplayDetail;
    const uint32_t target = deviation < 0 ? kFlat : kSharp;
    // The blend weight runs from 0 to 255: a deviation of 0.0625 gives 0.5 * 255 = 127.5, rounded
    // to 128, about halfway to the target colour.
    const uint32_t k = uint32_t(std::lround(std::min(8 * std::fabs(deviation), 1.0) * 255));
    // The weights add up to 255 but the shift divides by 256, so a blend comes out slightly darker
    // (255 * 63 >> 8 is 62). Both end colours are therefore returned untouched.
    if (k == 0) return kInTune;
    if (k == 255) return target;
    const auto channel = [&](int32_t shift) {
        return (((255 - k) * ((kInTune >> shift) & 0xFF) + k * ((target >> shift) & 0xFF)) >> 8) << shift;
    };
    return uint32_t((255 * 255) >> 8) << 24 | channel(16) | channel(8) | channel(0);
}

// Each cell takes its share of what is left, so the rounding remainder is spread and the slices
// add up to extent exactly: 10 among 3 gives 3, 3, 4. A count of 0 gives no slices.
std::vector<int32_t> YTunerDisplay::ShareOut(int32_t extent, int32_t count) {
    std::vector<int32_t> slices;
    for (int32_t left = count; left > 0; --left) {
        const int32_t slice = extent / left;
        slices.push_back(slice);
        extent -= slice;
    }
    return slices;
}

YFont* YTunerDisplay::UseOwnFont(YFont& font, double pixels) {
    YFontDescription wanted;
    wanted.family = YString::Static("Roboto");
    // A very narrow display asks for a height of 0 through the integer division w / 4; it is
    // raised to one pixel.
    wanted.height = std::max(pixels, 1.0);
    return GuardBorder("YTunerDisplay::UseOwnFont", static_cast<YFont*>(nullptr), [&] {
        font.SetDescription(wanted);
        return &font;
    });
}

// While the tuner is off its caption does not change with the readings, so no repaint is asked
// for.
void YTunerDisplay::Refresh() {
    if (IsSwitchedOn()) InvalidateControl();
}

void YTunerDisplay::Paint(YDrawer& drawer) {
    const YPoint shown = GetEffectiveSize();
    // A tuner of no size asks for no fonts.
    if (shown.x <= 0 || shown.y <= 0) return;
    // The rectangle includes its last pixel, 0 to 299 for a width of 300; the painters add 1 to
    // get the width back.
    const YRect r{0, 0, shown.x - 1, shown.y - 1};
    if (!IsSwitchedOn()) {
        YFont* font = drawer.GetFont(0);
        YTunerDisplayDetail::ScreenText(drawer, font ? font : GetFont(), r, GetDisabledText(),
                                        YTunerDisplayDetail::kCentred,
                                        YTunerDisplayDetail::Faded(drawer.GetColor(1), 80, 80));
        return;
    }
    if (ShowsPolyView())
        PaintStrings(drawer, r);
    else
        PaintSingleNote(drawer, r);
}

void YTunerDisplay::PaintSingleNote(YDrawer& drawer, const YRect& r) {
    using namespace YTunerDisplayDetail;
    if (!Tracker) return;
    double f = 0, d = 0;
    YString note;
    // With no current note the view stays empty.
    if (!Tracker->GetCurrentNote(f, d, note)) return;
    const int32_t w = r.x2 - r.x1 + 1;
    YFont* noteFont = nullptr;
    YFont* detailFont = nullptr;
    if (Flags & kOwnFonts) {
        noteFont = UseOwnFont(NoteFont, w / 4);
        detailFont = UseOwnFont(DetailFont, w / 8);
    }
    const bool small = Flags & kSmallStyleFonts;
    if (!noteFont) noteFont = drawer.GetFont(small ? 5 : 7);
    if (!detailFont) detailFont = drawer.GetFont(small ? 4 : 6);
    // A drawer without style fonts: the control's.
    if (!noteFont) noteFont = GetFont();
    if (!detailFont) detailFont = GetFont();
    // lw is half the centre line's thickness: the line covers cx - lw + 1 to cx + lw - 1, which is
    // 9 pixels for 5 and a single pixel for 1.
    int32_t lw = drawer.ScaleX(5);
    if (lw < 2) lw = 1;
    const int32_t mid = (r.y1 + r.y2) / 2, cx = (r.x1 + r.x2) / 2;
    drawer.Rectangle({r.x1, mid, r.x2, r.y2}, 0x64000000u, YMixingMode::AlphaBlend);
    // Half a semitone reaches the edge: with w = 300, lw = 5 and d = 0.5, off is 145 and the
    // needle runs from 154 to 299. It starts at cx + lw or cx - lw, just beside the centre line.
    const int32_t off = int32_t(std::rint((w - 2 * lw) * d));
    if (off != 0) {
        const int32_t s = off > 0 ? cx + lw : cx - lw;
        const uint32_t needle = d < -0.02 ? kFlat : d > 0.02 ? kSharp : kInTune;
        drawer.FillRectangle({std::min(s, s + off), mid, std::max(s, s + off), r.y2}, WithAlpha(needle, 240),
                             YMixingMode::AlphaBlend);
    }
    drawer.FillRectangle({cx - lw + 1, mid, cx + lw - 1, r.y2}, 0xFF000000u, YMixingMode::AlphaBlend);
    const uint32_t colour = NoteColour(d);
    // The deviation is in semitones, so d = -0.07 reads "-7", and whatever rounds to 0 reads "ok".
    const int32_t c = int32_t(std::rint(100 * d));
    YString cents = c == 0 ? YString::Static("ok") : YString::FromUtf8(c < 0 ? "-" : "+");
    if (c != 0) cents.Append(YString::FromInteger(std::abs(c)));
    YString frequency = YString::FromReal(f, 1);
    frequency.Append(YString::Static(" Hz"));
    const uint32_t text = drawer.GetColor(1);
    // The side tints grow with the deviation, 70 at 0.07, and are full from 0.255 on. The clamp
    // leaves the tint of the opposite side at 0.
    const uint32_t flatTint = uint32_t(std::clamp<double>(-std::rint(1000 * d), 0, 255));
    const uint32_t sharpTint = uint32_t(std::clamp<double>(std::rint(1000 * d), 0, 255));
    const int32_t q = (2 * w) / 10, t = w / 3;
    // With w = 300 the note may take up to 60 pixels and the frequency must stay under 60. Then
    // cents, note and frequency stand side by side; otherwise the frequency is dropped and note
    // and cents share the width.
    if (Width(noteFont, note) <= q && Width(detailFont, frequency) < q) {
        YTunerDisplayDetail::ScreenText(drawer, noteFont, {r.x1, r.y1, r.x2, mid}, note, kCentred, colour);
        // The tint is filled before the text of its side, which would otherwise be covered by it.
        if (c < 0)
            drawer.FillRectangle({r.x1, r.y1, r.x1 + t, mid}, WithAlpha(kFlat, flatTint),
                                 YMixingMode::AlphaBlend);
        YTunerDisplayDetail::ScreenText(drawer, detailFont, {r.x1, r.y1, r.x1 + t, mid}, cents, kCentred,
                                        text);
        if (c > 0)
            drawer.FillRectangle({r.x2 - t, r.y1, r.x2, mid}, WithAlpha(kSharp, sharpTint),
                                 YMixingMode::AlphaBlend);
        YTunerDisplayDetail::ScreenText(drawer, detailFont, {r.x2 - t, r.y1, r.x2, mid}, frequency,
                                        YTextAlign::kCentre | YTextAlign::kVerticalCentre, text);
    } else {
        YTunerDisplayDetail::ScreenText(drawer, noteFont, {r.x1, r.y1, cx, mid}, note, kCentred, colour);
        YTunerDisplayDetail::ScreenText(drawer, noteFont, {cx, r.y1, r.x2, mid}, cents, kCentred, colour);
    }
}

void YTunerDisplay::PaintStrings(YDrawer& drawer, const YRect& r) {
    using namespace YTunerDisplayDetail;
    if (!Analyzer) return;
    std::vector<int32_t> used;
    for (int32_t s = 0; s < YPolyTunerAnalyzer::kStringCount; ++s)
        if (Settings->Note[s] >= 0) used.push_back(s);
    const int32_t n = int32_t(used.size());
    // This also keeps n from being a zero divisor in the font sizes below.
    if (n == 0) return;
    const bool columns = Flags & kStringColumns;
    const int32_t w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    YFont* font = nullptr;
    const bool own = Flags & kOwnFonts;
    if (own) {
        font = UseOwnFont(StringFont, columns ? w / n : std::rint(0.8 * (h / n)));
        // Roboto's labels sit two pixels low of the rows' centres.
        if (font) font->verticalShift = 2;
    }
    if (!font) font = GetFont();
    // The label's extent along the bars, which start beyond it: in columns
    // one and a half times the font's height (the own column font, sized by
    // the column's width, leaves the whole column to the bar).
    const double height = font ? std::ceil(std::fabs(font->height)) : 0;
    // Rows reserve the width of two letters. Columns with the control's font reserve one and a
    // half heights, 19 pixels for a height of 13.
    const int32_t e = !columns ? Width(font, YString::Static("XX")) : own ? 0 : int32_t(3 * height) / 2;
    const int32_t gap = GetStyleInstance().ScaleX(2);
    const std::vector<int32_t> slices = ShareOut(columns ? w : h, n);
    // Columns fill from the left, rows from the bottom up, so the first string in use is the
    // lowest row.
    int32_t position = columns ? r.x1 : r.y2;
    const uint32_t faded = Faded(drawer.GetColor(1), 30, 30);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = used[size_t(i)], slice = slices[size_t(i)];
        YRect cell = columns ? YRect{position + gap, r.y1, position + slice - gap, r.y2}
                             : YRect{r.x1, position - slice + gap, r.x2, position - gap};
        position += columns ? slice : -slice;
        const YString label = FormatNoteName(Settings->Note[k]);
        if (!Analyzer->IsDetected(k)) {
            YTunerDisplayDetail::ScreenText(drawer, font, cell, label, kCentred, faded);
            continue;
        }
        // The hue follows the string's own number, not its place among the used ones, so a string
        // keeps its colour when others are set to off.
        const uint32_t colour = drawer.ApplyStateToColor(YColor::FromIndexHue(k, 128, 128).GetValue());
        const double dev = Analyzer->GetShownDeviation(k);
        if (std::fabs(dev) >= 0.01) {
            // A deviation of 0.25 already gives the full bar; larger ones are cut to it.
            const double q = std::clamp(4 * dev, -1.0, 1.0);
            YRect bar = cell;
            if (!columns) {
                // a and b are the right and left edges of the label space around the centre. For a
                // cell from 0 to 299 with e = 20 they are 159 and 139; a deviation of 0.1 gives q
                // = 0.4 and a bar from 159 to 215.
                const int32_t a = (cell.x1 + cell.x2 + e) / 2, b = (cell.x1 + cell.x2 - e) / 2;
                const int32_t from = q >= 0 ? a : b;
                const int32_t to = q >= 0 ? a + int32_t(std::rint(q * (cell.x2 - a + 1)))
                                          : b + int32_t(std::rint(q * (b - cell.x1 + 1)));
                bar.x1 = std::min(from, to);
                bar.x2 = std::max(from, to);
            } else {
                // Screen y grows downwards, so a is the upper edge here and the offset is
                // subtracted: sharp bars rise, flat ones fall.
                const int32_t a = (cell.y1 + cell.y2 - e) / 2, b = (cell.y1 + cell.y2 + e) / 2;
                const int32_t from = q >= 0 ? a : b;
                const int32_t to = q >= 0 ? a - int32_t(std::rint(q * (a - cell.y1 + 1)))
                                          : b - int32_t(std::rint(q * (cell.y2 - b + 1)));
                bar.y1 = std::min(from, to);
                bar.y2 = std::max(from, to);
            }
            drawer.FillRectangle(bar, colour, YMixingMode::AlphaBlend);
        }
        // The label is drawn after the bar because with the own column font e is 0 and the bar
        // begins under the text.
        YTunerDisplayDetail::ScreenText(drawer, font, cell, label, kCentred, colour);
    }
}

int32_t YTunerDisplay::OnEvent(YInputEvent& event) {
    switch (event.Type) {
    case kLeftDown:
    case kLeftDoubleClick:
        SetSwitchedOn(!IsSwitchedOn());
        return 1;
    case kRightDown:
        if (!SettingsWindow) SettingsWindow = std::make_unique<YTunerSettingsWindow>(*this);
        SettingsWindow->ShowWindow();
        return 1;
    default:
        return YControl::OnEvent(event);
    }
}
