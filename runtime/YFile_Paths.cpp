// Path algebra, kinds and folder creation of YFile.
#include "runtime/YFile.h"

#include <algorithm>
#include <cerrno>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextCompare.h"
#include "platform/FileSystem.h"
#include "runtime/YVirtualMemory.h"

namespace YFilePathsDetail {

int32_t LastIndexOf(const YString& text, char16_t c) {
    for (int32_t i = text.Length() - 1; i >= 0; --i)
        if (text[i] == c) return i;
    return -1;
}

int32_t IndexOf(const YString& text, char16_t c, int32_t start) {
    for (int32_t i = start; i < text.Length(); ++i)
        if (text[i] == c) return i;
    return -1;
}

bool StartsWith(const YString& text, const char* prefix) {
    int32_t i = 0;
    for (; prefix[i]; ++i)
        if (text.At(i) != char16_t(uint8_t(prefix[i]))) return false;
    return true;
}

// The index of the separator before the file name: the last '\' wins over any '/'.
int32_t LastSeparator(const YString& path) {
    const int32_t backslash = LastIndexOf(path, u'\\');
    return backslash >= 0 ? backslash : LastIndexOf(path, u'/');
}

bool IsSingle(const YString& text, char16_t c) {
    return text.Length() == 1 && text[0] == c;
}

} // namespace YFilePathsDetail

// Builds the message from format and the names, then adds the system's text for error. Formatting
// may change errno, so the code is put back just before that text is fetched.
void YFile::ThrowFailure(const char* format, int error, const YString& first, const YString* second) {
    YFormatter formatter{YString::Static(format)};
    formatter.AddText(first);
    if (second) formatter.AddText(*second);
    YString message = formatter.GetResult();
    errno = error;
    const YString reason = GetSystemErrorText();
    if (!reason.IsEmpty()) {
        message.Append(u' ');
        message.Append(reason);
    }
    ThrowYException(message);
}

// Works on the text alone: "." and ".." parts stay, and a trailing separator is dropped. With
// "/home" as the current folder, "docs\new\" becomes "/home/docs/new". An empty path stays empty.
YString YFile::GetAbsolutePath(YString path) {
    if (path.IsEmpty()) return path;
    // Every '\' becomes '/' below, so a leading '\' starts at the root as well.
    const bool absolute = path[0] == u'/' || path[0] == u'\\';
    if (!absolute) {
        const YString current = YString::FromUtf8(CurrentDirectory());
        // Without a readable current folder the path stays relative rather
        // than being taken as one below the root.
        if (!current.IsEmpty()) {
            YString joined = GetAbsolutePath(current);
            if (joined[joined.Length() - 1] != u'/') joined.Append(u'/');
            joined.Append(path);
            path = joined;
        }
    }
    path.ReplaceChar(u'\\', u'/');
    // The root keeps its one separator.
    if (path.Length() > 1 && path[path.Length() - 1] == u'/') path = path.Mid(0, path.Length() - 1);
    return path;
}

// Joins two paths and resolves only the ".." parts that lead relative: "/a/b" and "../c" give
// "/a/c". A leading '/' does not make relative absolute, so "/a" and "/b" give "/a/b".
YString YFile::CombinePath(YString base, YString relative) {
    // The root "/" is a base like any other folder here, not an empty base.
    if (base.IsEmpty() || YFilePathsDetail::IsSingle(base, u'\\')) return relative;
    if (relative.IsEmpty() || YFilePathsDetail::IsSingle(relative, u'/') ||
        YFilePathsDetail::IsSingle(relative, u'\\'))
        return base;
    if (base[base.Length() - 1] != u'/') base.Append(u'/');
    if (relative[0] == u'/') relative.Delete(0, 1);
    // From here on base is empty or ends in '/', and each round drops one "../" and the last
    // folder of base. Once base is empty or just "/", the loop ends and further "../" parts stay
    // in the result.
    while (base.Length() >= 2 && (YFilePathsDetail::StartsWith(relative, "../") || relative == "..")) {
        // The last folder name ends at n - 2, before the closing '/'. The character ahead of the
        // dots tells a real ".." part from a name that ends in two dots: "a../" can be climbed,
        // "x/../" cannot.
        const int32_t n = base.Length();
        // A base that already ends in ".." cannot climb: the rest stays relative.
        if (YFilePathsDetail::StartsWith(base.Mid(n - 3, 3), "../") && (n == 3 || base[n - 4] == u'/')) break;
        relative.Delete(0, 3);
        int32_t cut = -1;
        for (int32_t i = n - 2; i >= 0; --i)
            if (base[i] == u'/') {
                cut = i;
                break;
            }
        base = cut < 0 ? YString() : base.Mid(0, cut + 1);
    }
    base.Append(relative);
    return base;
}

// Compares the paths part by part: target "a/b/c" and base "a/d" share "a", so one ".." for "d"
// and then "b/c" give "../b/c". Without a common first part, target comes back unchanged.
YString YFile::GetRelativePath(YString target, YString base) {
    if (target == base) return YString();
    if (base.IsEmpty()) return target;
    YStringArray targetParts, baseParts;
    target.Split(u'/', targetParts, YString());
    base.Split(u'/', baseParts, YString());
    const int32_t common = std::min(targetParts.Count(), baseParts.Count());
    int32_t i = 0;
    while (i < common && targetParts[i] == baseParts[i]) ++i;
    if (i == 0) return target;
    YString result;
    // Relies on CombinePath keeping a ".." after a base that ends in "..", so that two steps up
    // give "../..".
    for (int32_t j = i; j < baseParts.Count(); ++j) result = CombinePath(result, YString(".."));
    for (int32_t j = i; j < targetParts.Count(); ++j) result = CombinePath(result, targetParts[j]);
    return result;
}

YString YFile::GetDirectory(YString path) {
    const int32_t p = YFilePathsDetail::LastSeparator(path);
    return p >= 0 ? path.Mid(0, p) : YString();
}

YString YFile::GetFileName(YString path) {
    const int32_t p = YFilePathsDetail::LastSeparator(path);
    return p >= 0 ? path.Mid(p + 1, path.Length() - p - 1) : path;
}

// Looks in the file name only, so "a.b/c" has no extension. The last dot counts: "x.tar.gz" gives
// "gz", and ".name" gives "name".
YString YFile::GetExtension(YString path) {
    const YString name = GetFileName(path);
    const int32_t p = YFilePathsDetail::LastIndexOf(name, u'.');
    return p >= 0 ? name.Mid(p + 1, name.Length() - p - 1) : YString();
}

YString YFile::GetFileNameWithoutExtension(YString path) {
    const YString name = GetFileName(path);
    const int32_t p = YFilePathsDetail::LastIndexOf(name, u'.');
    return p >= 0 ? name.Mid(0, p) : name;
}

// The extension comes without its dot: "a/b.wav" with "txt" gives "a/b.txt", and "a.b/c" gives
// "a.b/c.txt". An empty extension leaves the dot at the end.
YString YFile::ChangeExtension(YString path, const YString& extension) {
    const int32_t separator = YFilePathsDetail::LastSeparator(path);
    const int32_t dot = YFilePathsDetail::LastIndexOf(path, u'.');
    // A dot in a folder name before the last separator is no extension.
    if (dot >= 0 && dot >= std::max(separator, int32_t(0)))
        path = path.Mid(0, dot + 1);
    else
        path.Append(u'.');
    path.Append(extension);
    return path;
}

bool YFile::Exists(const YString& path) {
    if (path.IsEmpty()) return true;
    PathStatus status;
    // A symbolic link exists even when it dangles, so that it can be deleted.
    return InspectPath(path.ToUtf8(), false, status);
}

bool YFile::IsDirectory(const YString& path) {
    // An empty path counts as an existing folder. CreatePath needs this, because the first piece
    // of "/a" is empty.
    if (path.IsEmpty()) return true;
    PathStatus status;
    return InspectPath(path.ToUtf8(), true, status) && status.kind == PathKind::Directory;
}

// A link counts as a file unless it leads to a folder, so a dangling link is a file here. The
// first look does not follow the link, the second does.
bool YFile::IsFile(const YString& path) {
    if (path.IsEmpty()) return false;
    const std::string native = path.ToUtf8();
    PathStatus status;
    if (!InspectPath(native, false, status)) return false;
    if (status.kind != PathKind::Link) return status.kind == PathKind::File;
    return !(InspectPath(native, true, status) && status.kind == PathKind::Directory);
}

void YFile::CreateDirectory(const YString& path) {
    if (IsDirectory(path)) return;
    if (MakeDirectory(path.ToUtf8())) return;
    // Saved at once, as the second IsDirectory may overwrite errno.
    const int error = errno;
    // Another thread or process may have made it in the meantime.
    if (IsDirectory(path)) return;
    ThrowFailure("Could not create path \"{0}\".", error, path);
}

// Creates each leading piece in turn, since a folder needs its parent first: "/a/b" goes through
// "", "/a" and "/a/b". Only '/' separates pieces. A failure throws and leaves the folders made so
// far.
void YFile::CreatePath(const YString& path) {
    if (IsDirectory(path)) return;
    int32_t index = 0;
    for (;;) {
        const int32_t slash = YFilePathsDetail::IndexOf(path, u'/', index);
        CreateDirectory(slash < 0 ? path : path.Mid(0, slash));
        if (slash < 0) break;
        index = slash + 1;
    }
    if (!IsDirectory(path)) ThrowFailure("Could not create path \"{0}\".", errno, path);
}
