#include "gui/style/YPackStyle.h"

#include "core/YException.h"
#include "core/YHashedString.h"
#include "gui/core/YGUIBasics.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "runtime/YFile.h"

namespace {

// Runs one step of a style load; a failure other than the framework's own is
// reported, and either way the caller falls back.
template <class Step> bool Succeeds(Step&& step) {
    try {
        step();
        return true;
    } catch (const YException&) {
    } catch (...) {
        ReportSystemException("Load style");
    }
    return false;
}

const YString& Neon() {
    static const YString name("Neon");
    return name;
}

class ExtensionFilter : public YFileNameFilter {
public:
    explicit ExtensionFilter(const char* wanted) : extension(YString::FromUtf8(wanted)) {}
    bool Accept(const YString& name) const override {
        return YGUIBasics::SameTextNoCase(YFile::GetExtension(name), extension);
    }

private:
    YString extension;
};

// The files of the folder itself with the extension, in natural order.
YStringArray FilesWith(const YString& folder, const char* extension) {
    YStringArray names;
    const ExtensionFilter filter(extension);
    YFile::GetFileList(false, true, folder, folder, false, names, &filter, nullptr);
    return names;
}

} // namespace

YString MakeStyleFileName(const YString& name, const YString& extension) {
    YString file(name);
    file.Append(YString("."));
    file.Append(extension);
    return file;
}

bool IsPlainStyleName(const YString& name) {
    if (name.IsEmpty() || name.FindNoCase(YString(".."), 0) >= 0) return false;
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

bool YPackStyle::TryLoadFile(const YString& path) {
    if (Succeeds([&] {
            YFileStream file(path, YFileStream::kRead);
            LoadResources(file);
        }))
        return true;
    DropResources();
    return false;
}

void YPackStyle::LoadFallBack(const YString& folder) {
    styleName = Neon();
    if (TryLoadFile(YFile::CombinePath(folder, MakeStyleFileName(Neon(), YString("ystyle"))))) return;
    const YStringArray packs = FilesWith(folder, "ystyle");
    if (packs.Count() > 0) {
        styleName = YFile::GetFileNameWithoutExtension(packs[0]);
        YFileStream file(YFile::CombinePath(folder, packs[0]), YFileStream::kRead);
        LoadResources(file);
        return;
    }
    // A "yrf" file beside the plug-in is usually its own resource library:
    // only one that carries a style definition is a pack.
    const YStringArray libraries = FilesWith(folder, "yrf");
    for (int32_t i = 0; i < libraries.Count(); ++i) {
        {
            YFileStream file(YFile::CombinePath(folder, libraries[i]), YFileStream::kRead);
            LoadResources(file);
        }
        if (GetResourceLibrary().FindSubItem(YString("fonts"))) {
            styleName = YFile::GetFileNameWithoutExtension(libraries[i]);
            return;
        }
        DropResources();
    }
    ThrowYException(YString("No styles are available. Please reinstall the software."));
}

void YPackStyle::LoadSettings(const YXMLItem& settings) {
    ownSettings.Clear();
    ownSettings.Assign(settings);
    if (SharesResources()) {
        // A pack given to the style is never replaced by a file, but the
        // user's size and colours still apply: to a definition root of the
        // style's own.
        MakeResourcesPrivate();
        YStyle::LoadSettings(settings);
        return;
    }
    DropResources();
    const YString folder = GetStylePath();
    // The settings file is the user's: its name is joined into a path only
    // when it is a plain file name.
    const YString wanted = settings.GetAttributeText(YHashedString("Style"), {});
    if (IsPlainStyleName(wanted)) {
        const YString path = YFile::CombinePath(folder, MakeStyleFileName(wanted, YString("ystyle")));
        // The named pack counts only once the settings went into it too;
        // whatever fails on the way leaves the fall-back to load.
        if (YFile::Exists(path) && TryLoadFile(path) && TryApplySettings(settings)) {
            styleName = wanted;
            return;
        }
    }
    LoadFallBack(folder);
    YStyle::LoadSettings(settings);
}

bool YPackStyle::TryApplySettings(const YXMLItem& settings) {
    if (Succeeds([&] { YStyle::LoadSettings(settings); })) return true;
    DropResources();
    return false;
}

bool YPackStyle::StoreSettings(YXMLItem& settings) const {
    if (!YStyle::StoreSettings(settings)) return false;
    YVariant name;
    name.SetText(styleName);
    settings.SetAttribute(YHashedString("Style"), name);
    return true;
}

bool YPackStyle::MatchesSettings(const YXMLItem& settings) const {
    const YString wanted = settings.GetAttributeText(YHashedString("Style"), {});
    if (wanted.Length() != styleName.Length() || wanted.CompareNoCase(0, styleName, 0, 0x7fffffff) != 0)
        return false;
    return YStyle::MatchesSettings(settings);
}

bool YPackStyle::SetResources(std::shared_ptr<YResourceLibrary> library) {
    return YStyle::SetResources(std::move(library));
}

std::unique_ptr<YStyleBase> YPackStyle::Clone() const {
    std::unique_ptr<YStyle> empty = MakeEmpty();
    auto* made = static_cast<YPackStyle*>(empty.get());
    if (SharesResources()) {
        made->SetResources(SharedResources());
        made->styleName = styleName;
    }
    return empty;
}
