/*
 * Implements what the parameter kinds share: naming, registration, the rarely used extras and the
 * rules for store keys. MakeExtras creates the extras record on the first real write, and the
 * const getters fall back to shared constants while it is missing, so they never allocate it. A
 * store asks JoinsStore first and then builds its key, and StoreModulationSettings nests a further
 * block under a key of the same form. Whatever the owner reads while registering has to be set
 * before SetNames, which hands the parameter over at once.
 */
#include "parameters/YParameter.h"

#include "io/xml/YXMLItem.h"
#include "parameters/YParameterModulation.h"
#include "parameters/YStore.h"

namespace YParameterDetail {

const YSmallString kNoName;
const YParameter::Attachment kNoAttachment;
const YParameter::DisplayOptions kDefaultDisplay;

} // namespace YParameterDetail

YParameter::~YParameter() {
    if (!extras) return;
    for (Attachment& record : extras->attachments)
        if (record.object && record.mode == kAttachmentOwned) delete record.object;
}

YParameter::Extras& YParameter::MakeExtras() {
    if (!extras) extras = std::make_unique<Extras>();
    return *extras;
}

const YSmallString& YParameter::GetUnprefixedName() const noexcept {
    return extras ? extras->unprefixedName : YParameterDetail::kNoName;
}

YString YParameter::GetCaption() const {
    return !extras || extras->caption.IsEmpty() ? YString(name) : YString(extras->caption);
}

void YParameter::SetCaption(const YString& text) {
    if (!extras && text.IsEmpty()) return;
    MakeExtras().caption = text;
}

const YParameter::DisplayOptions& YParameter::GetDisplay() const noexcept {
    return extras ? extras->display : YParameterDetail::kDefaultDisplay;
}

const YParameter::Attachment& YParameter::GetAttachment(int slot) const noexcept {
    return extras ? extras->attachments[slot] : YParameterDetail::kNoAttachment;
}

void YParameter::SetAttachment(int slot, int32_t index, YValueAttachment* object, int32_t mode) {
    // Emptying a slot of a parameter without attachments changes nothing.
    if (!extras && index == -1 && !object && mode == 0) return;
    Attachment& record = MakeExtras().attachments[slot];
    // Setting the same object again changes only its index and mode. A held object that is not
    // owned is dropped without being deleted.
    if (record.object && record.mode == kAttachmentOwned && record.object != object) delete record.object;
    record.index = index;
    record.object = object;
    record.mode = mode;
}

YString YParameter::GetNameText(bool shortForm) const {
    if (shortForm && (options & YParameterFlags::kShortDisplayUnprefixed))
        return YString(GetUnprefixedName());
    return YString(name);
}

void YParameter::UpdateControl() {
    YBoundControl* control = GetControl();
    if (!control) return;
    control->SetEnabled((options & YParameterFlags::kEnabled) != 0);
    control->SetVisible((options2 & kVisible) != 0);
}

void YParameter::BindControl(YBoundControl* newControl) {
    if (!extras && !newControl) return;
    MakeExtras().control = newControl;
}

void YParameter::SetNames(YParameterOwner* newOwner, const YString& newName, const YString& newShortName,
                          const YString& newHelpText) {
    if (newShortName == "~") {
        name = newName;
        options &= ~YParameterFlags::kStored;
    } else if (!newName.IsEmpty()) {
        name = newName;
        shortName = newShortName.IsEmpty() ? newName : newShortName;
    }
    helpText = newHelpText;
    if (newOwner) {
        // Comes after the names, so that AddOwnParameter sees the final ones. A null owner keeps
        // the previous owner and registers nothing.
        owner = newOwner;
        newOwner->AddOwnParameter(this);
    }
}

void YParameter::SetState(bool edit, bool force, bool post) {
    // The masked options must equal kInHostTable alone: 0x20 takes the ramp, while 0x22 (also
    // immediate) and 0 copy the value.
    if (!force && (options & (YParameterFlags::kInHostTable | YParameterFlags::kImmediate)) ==
                      YParameterFlags::kInHostTable) {
        // The host table moves the current value through a ramp.
        ApplyEdit();
    } else {
        // Sends the value back through its own position, which brings the current value in line in
        // the kinds that keep one.
        SetNormalized(GetValueNormalized());
    }
    if (edit) Automate();
    if (post) PostChange();
}

// For the short name "Gain 12" the short key is "#Gain 12", stripped "#Gain". With
// kKeepLastCharacter it becomes "#Gain2", with both keep options "#Gain12"; the kept characters
// are copied before the deletion removes them.
YString YParameter::GetStoreKey(bool shortForm, bool strip) const {
    YString key = shortForm ? YString("#") : YString("parameter");
    key.Append(YString(shortName));
    if (!strip || !(options2 & kStripKeyDigits)) return key;
    const int32_t length = key.Length();
    const bool keepLast = (options & YParameterFlags::kKeepLastCharacter) && length >= 1;
    const bool keepSecondLast = (options & YParameterFlags::kKeepSecondLastCharacter) && length >= 2;
    const char16_t last = keepLast ? key[length - 1] : u'\0';
    const char16_t secondLast = keepSecondLast ? key[length - 2] : u'\0';
    int32_t end = length;
    while (end > 0 && (key[end - 1] <= 32 || (key[end - 1] >= u'0' && key[end - 1] <= u'9'))) --end;
    key.Delete(end, length - end);
    if (keepSecondLast) key.Append(secondLast);
    if (keepLast) key.Append(last);
    return key;
}

void YParameter::RegisterWithModulation(YParameterRegistry& registry, const YString& groupName) {
    registry.AddParameter(*this, groupName);
    if (auto* modulation = dynamic_cast<YParameterModulation*>(GetModulation()))
        modulation->RegisterParameters(registry, groupName);
}

void YParameter::AddNamePrefix(const YString& prefix) {
    Extras& record = MakeExtras();
    // Only the first prefix records the name: "Gain" prefixed with "A" and then "B" becomes "B - A
    // - Gain" and its unprefixed name stays "Gain".
    if (record.unprefixedName.IsEmpty()) record.unprefixedName = name;
    name = JoinWithDash(prefix, YString(name));
}

void YParameter::StoreModulationSettings(YXMLStore& store, const YString& key) {
    YParameterModulationBase* modulation = GetModulation();
    if (!modulation || !store.item) return;
    YString subName("MOD");
    subName.Append(key);
    // The sub-item is added when reading too, so the clean-up below serves both directions.
    // Nothing may use subItem or subStore after the Delete.
    YXMLItem& subItem = store.item->GetOrAddSubItem(subName);
    YXMLStore subStore = MakeSubStore(store, subItem);
    modulation->Store(subStore);
    // An unmodulated parameter leaves no trace.
    if (subItem.GetAttributeCount() == 0 && subItem.GetSubItemCount() == 0) subItem.Delete();
}

bool YParameter::JoinsStore(const YXMLStore& store) const {
    if (!(options & YParameterFlags::kStored) || !store.item) return false;
    return (options & YParameterFlags::kInPresets) || !IsPresetStore(store);
}

YString YParameter::GetStoreKeyFor(const YXMLStore& store, bool force) const {
    // The force flag doubles as the strip request, so a forced store uses the key without trailing
    // digits where kStripKeyDigits is set.
    return GetStoreKey(store.IsWriting() || store.HasShortKeys(), force);
}
