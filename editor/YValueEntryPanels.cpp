/*
 * Offers helper panels beside a value entry field: a piano for frequencies, a selector of note
 * lengths with a tap button, and a piano for notes. Each panel holds a reference to the field and
 * writes its result there as text, so the field remains the one place where the value lives and
 * must outlive the panel. The pianos also read the field back to show its key. YEditorEntryPanels
 * finds the field by walking up to the enclosing dialog, while the popup is given it directly.
 */
#include "editor/YValueEntryPanels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "core/YLabelRef.h"
#include "core/YValueText.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YSelector.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YEditorDialog.h"
#include "gui/dialogs/YPianoKeyboard.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "plugin/core/YPluginTransport.h"

namespace {

// Shared by all three panels.
const YString kPanelId = YString::Static("NoteToFrequency");

// 12 / ln 2: semitones per natural-log unit.
constexpr double kSemitonesPerLog = 17.31234049066756;

// The panels take input through their children only.
void SetPanelFlags(YControl& panel) {
    panel.Clear(YControlFlag::TabStop);
    panel.controlType = 0;
}

// The dialog content lays the panel out in a band of its own, under the
// bands of panels before it.
void PlaceInContent(YControl* content, YControl& panel) {
    // Without a content control the panel is left unplaced.
    if (content) (new YSideLayout(content, 2))->Add(panel);
}

YButton* AddEntryButton(YControl* parent, const char* id, const char* caption, std::function<void()> action) {
    return YButton::ConstructWithHandler(parent, YString::FromUtf8(id),
                                         YLabelRef(YString::FromUtf8(caption), 0),
                                         std::make_shared<std::function<void()>>(std::move(action)));
}

} // namespace

// --- Tuning keyboard ---

YTuningKeyboardPanel::YTuningKeyboardPanel(YControl* content, YEdit& field, double low, double high)
    : YControl(content, kPanelId), lowest(low), highest(high), edit(field) {
    SetPanelFlags(*this);
    piano = new YPianoKeyboard(this, YString::Static("Piano"), 2);
    SetClientLayoutControl(piano);
    piano->KeyClicked.ConnectHandler(this, &YTuningKeyboardPanel::OnKey);
    // A row above the piano: the tuning with its label, the octave buttons.
    auto* row = new YGridLayout(this, 4);
    // The button edits the tuning member in place, so later conversions read the new reference
    // straight from it.
    auto* reference = new YValueButton(this, YString::Static("Tuning"), &tuning, false);
    reference->controlType = 19;
    CreateControlLabel(this, YString::Static("Tuning"), reference);
    row->Add(*AddEntryButton(this, "OctaveDown", "Octave down", [this] { Octave(-1); }));
    row->Add(*AddEntryButton(this, "OctaveUp", "Octave up", [this] { Octave(1); }));
    // Comes after the piano is made, because it links the piano to the key.
    ShowEntry();
    PlaceInContent(content, *this);
}

double YTuningKeyboardPanel::ReadFrequency(const YString& text) {
    // A comma counts as the decimal point.
    std::string number = text.ToUtf8();
    // With "1,5 kHz" the number becomes 1.5 here, and the unit, looked up in the unchanged text,
    // then makes it 1500.
    std::replace(number.begin(), number.end(), ',', '.');
    double f = YString::FromUtf8(number).ToReal();
    if (text.FindNoCase(YString::Static("kHz"), 0) >= 0) f *= 1000;
    if (!std::isfinite(f)) f = 0;
    // The lower bound lies above zero so that KeyOfFrequency can take a logarithm; zero and
    // negative entries end up there.
    return std::max(std::min(f, 20000.0), 0.00001);
}

// Gives the nearest key, with key 69 at the reference: for 880 against 440 the logarithm
// contributes 12, which makes 81. Results outside the keyboard are clamped to 0..127, and a
// non-finite one, as from a reference of 0, falls back to 69.
int32_t YTuningKeyboardPanel::KeyOfFrequency(double frequency, double reference) noexcept {
    const double key = std::rint(std::log(frequency / reference) * kSemitonesPerLog + 69);
    return std::isfinite(key) ? int32_t(std::clamp(key, 0.0, 127.0)) : 69;
}

// The inverse of KeyOfFrequency: key 57 with a reference of 440 is 12 semitones down and gives
// 220.
YString YTuningKeyboardPanel::FrequencyText(int32_t key, double reference) {
    return YString::FromReal(std::pow(2.0, (key - 69) / 12.0) * reference, 4);
}

void YTuningKeyboardPanel::ShowEntry() {
    // Kept in a member because the piano is given its address on the next line.
    shownKey = KeyOfFrequency(ReadFrequency(edit.GetText()), tuning.GetValue());
    piano->SetKeyLink(&shownKey, true);
    piano->Options |= YPianoKeyboard::kFollowKey;
}

void YTuningKeyboardPanel::OnKey(YControlRecord*) {
    edit.SetText(FrequencyText(piano->GetKey(), tuning.GetValue()));
}

void YTuningKeyboardPanel::Octave(int32_t step) {
    // The new text has no unit, and ReadFrequency takes such a number as it is: "1 kHz" raised by
    // an octave becomes 2000.
    const double f = ReadFrequency(edit.GetText()) * (step > 0 ? 2.0 : 0.5);
    edit.SetText(YString::FromReal(f, 4));
}

void YTuningKeyboardPanel::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    // Runs after the base class has restored its part, so the key is worked out with the tuning
    // then in force.
    ShowEntry();
}

// --- Note length and tap tempo ---

namespace {

// Three entries for each base length, in the order triplet, plain, dotted. LengthText depends on
// this order: index / 3 picks the denominator and index % 3 the variant, so names and denominators
// must be changed together.
constexpr const char* kLengthNames[YNoteToFrequencyPanel::kLengthCount] = {
    "1/128 T", "1/128",  "1/128 D", "1/64 T", "1/64",  "1/64 D", "1/32 T", "1/32",  "1/32 D", "1/16 T",
    "1/16",    "1/16 D", "1/8 T",   "1/8",    "1/8 D", "1/4 T",  "1/4",    "1/4 D", "1/2 T",  "1/2",
    "1/2 D",   "1 T",    "1",       "1 D",    "2 T",   "2",      "2 D",    "4 T",   "4",      "4 D",
    "8 T",     "8",      "8 D",     "16 T",   "16",    "16 D",   "32 T",   "32",    "32 D"};
// Notes per whole note of each base length.
constexpr double kDenominators[13] = {128, 64, 32, 16, 8, 4, 2, 1, 0.5, 0.25, 0.125, 0.0625, 0.03125};

} // namespace

// sync refers to syncIndex, so a choice in the selector lands there before OnSync turns it into
// text.
YNoteToFrequencyPanel::YNoteToFrequencyPanel(YControl* content, YEdit& field)
    : YControl(content, kPanelId), edit(field), names(kLengthNames),
      sync(YValueCell<int32_t>::Refer(syncIndex), &names, kLengthCount) {
    SetPanelFlags(*this);
    auto* row = new YGridLayout(this, 3);
    selector = new YSelector(this, YString::Static("Sync"), &sync, false, true);
    // Two base lengths a row (triplet, plain, dotted each): 39 cells in one
    // strip would not fit a screen.
    selector->selectorFlags |= YSelector::kVertical;
    selector->columns = 6;
    CreateControlLabel(this, YString::Static("Sync"), selector);
    selector->controlEvents[kChangeEvent].ConnectHandler(this, &YNoteToFrequencyPanel::OnSync);
    YButton* tap = AddEntryButton(this, "Tap", "Tap", [this] { Tap(uint32_t(YTimerHub::Now())); });
    tap->layoutRatio = {0, 0};
    tap->minimalClientSize = {60, 0};
    row->Add(*tap);
    PlaceInContent(content, *this);
}

const char* const* YNoteToFrequencyPanel::LengthNames() noexcept {
    return kLengthNames;
}

// Gives a length in milliseconds, a whole note being four beats of 60000 / tempo. At tempo 120,
// index 16 ("1/4") has c = 4 and gives 500; the triplet before it has c = 6 and gives about
// 333.33, the dotted one after it c = 2.67 and 750. An index out of range or a negative tempo
// gives empty text.
YString YNoteToFrequencyPanel::LengthText(int32_t index, double tempo) {
    if (tempo < 0 || index < 0 || index >= kLengthCount) return YString();
    double c = kDenominators[index / 3];
    if (index % 3 == 0) c *= 1.5;
    if (index % 3 == 2) c *= 2.0 / 3.0;
    return YString::FromReal(240000.0 / (c * tempo), 4);
}

void YNoteToFrequencyPanel::OnSync(YControlRecord*) {
    const YString text = LengthText(syncIndex, YPluginTransport::CurrentTempo());
    // Empty text means there is no length to offer, and the field keeps its entry.
    if (!text.IsEmpty()) edit.SetText(text);
}

void YNoteToFrequencyPanel::Tap(uint32_t now) {
    // Taken as a distance in either direction, so a counter that wrapped to a small value gives a
    // huge gap and starts a new series.
    const uint32_t d = now >= lastTap ? now - lastTap : lastTap - now;
    // After more than two seconds the tap only opens a new series and writes nothing. Taps at
    // 10000, 10500 and 11010 following such a pause write nothing, then "500 ms", then "505 ms",
    // the mean since the first.
    if (d > 2000) {
        firstTap = lastTap = now;
        tapCount = 0;
        return;
    }
    // A tap within 9 ms of the last one does not count as a further interval.
    if (d > 9) ++tapCount;
    lastTap = now;
    // Also keeps the division below from a count of 0, when the second tap of a series came too
    // soon to count.
    if (tapCount <= 0) return;
    const uint32_t interval = uint32_t(std::lround(double(now - firstTap) / tapCount));
    edit.SetText(YString::FromUtf8(std::to_string(interval) + " ms"));
}

// --- Note picker ---

YNotePickerPanel::YNotePickerPanel(YControl* content, YEdit& field)
    : YControl(content, kPanelId), edit(field) {
    SetPanelFlags(*this);
    piano = new YPianoKeyboard(this, YString::Static("Piano"), 2);
    SetClientLayoutControl(piano);
    piano->KeyClicked.ConnectHandler(this, &YNotePickerPanel::OnKey);
    PlaceInContent(content, *this);
}

// The number comes first so that ReadNote, which stops at the first character that is no digit,
// gets the same key back.
YString YNotePickerPanel::NoteText(int32_t key) {
    return YString::FromUtf8(std::to_string(key) + " (" + FormatNoteName(key).ToUtf8() + ")");
}

void YNotePickerPanel::OnKey(YControlRecord*) {
    edit.SetText(NoteText(piano->GetKey()));
}

int32_t YNotePickerPanel::ReadNote(const YString& text) noexcept {
    int32_t i = 0;
    const bool negative = text.Length() > 0 && text[0] == u'-';
    if (negative) ++i;
    int32_t value = 0;
    // The cap at each digit keeps long input from overflowing: "999999" goes 9, 99, 999, 1000 and
    // is returned as 127. Text without leading digits gives 0, as does a negative number.
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i] - u'0'), 1000);
    return negative ? 0 : std::min(value, 127);
}

void YNotePickerPanel::Apply() {
    note = ReadNote(edit.GetText());
    piano->SetKeyLink(&note, true);
    piano->Options |= YPianoKeyboard::kFollowKey;
    // The key is taken from the field at each Apply, so the piano need not save a state of its
    // own.
    piano->Clear(YControlFlag::EnableSaveState);
}

void YNotePickerPanel::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    // Puts the key of the field's text back in place after the restore.
    Apply();
}

// --- The editor's panels ---

namespace {

// The edit field of the entry dialog that holds parent.
YEdit* EntryFieldOf(YControl& parent) {
    // Starts at parent itself, and the nearest dialog ends the search.
    for (YControl* c = &parent; c; c = c->GetParent())
        if (auto* dialog = dynamic_cast<YEditorDialog*>(c)) return dialog->GetEditor();
    return nullptr;
}

} // namespace

void YEditorEntryPanels::AddTimePanel(YControl& parent) {
    // Outside an entry dialog there is no field to write to, and no panel is made.
    if (YEdit* edit = EntryFieldOf(parent)) new YNoteToFrequencyPanel(&parent, *edit);
}

void YEditorEntryPanels::AddFrequencyPanel(YControl& parent, double lowest, double highest) {
    if (YEdit* edit = EntryFieldOf(parent)) new YTuningKeyboardPanel(&parent, *edit, lowest, highest);
}

YNoteToFrequencyPopup::YNoteToFrequencyPopup(YControl* context, YEdit& owner)
    : YControl(context, YString::Static("NoteToFrequencyPopup")) {
    OpenWindow(owner.GetRoot(), YString::Static("Note"), false, {}, {}, false);
    picker = new YNotePickerPanel(this, owner);
    SetClientLayoutControl(picker);
    // The picker's constructor does not read the field, so the popup has to ask for the first key
    // itself.
    picker->Apply();
}

// Returns null when the owner is no edit field or has no module. The popup's parent is the
// module's context control, not the field.
YControl* YNoteToFrequencyPopup::Create(YControl& owner) {
    auto* edit = dynamic_cast<YEdit*>(&owner);
    YWindowsModule* module = owner.GetModule();
    if (!edit || !module) return nullptr;
    return new YNoteToFrequencyPopup(module->GetContextControl(), *edit);
}
