/*
 * Turns a path into a filled sample buffer by opening the file and handing its stream to the
 * reader for one format. Load picks that reader from the extension alone; for an extension it does
 * not know, it tries the readers in a fixed order and takes the first that does not throw a
 * YException. Each attempt opens the file again, so no stream position carries over from a failed
 * one.
 */
#include "media/YAudioFile.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/streams/YFileStream.h"
#include "media/YAudioSampleBuffer.h"
#include "media/YWaveChunks.h"

#ifndef YLIB_INSTALL_PREFIX
// Must be a string literal, because GetDefaultSampleFolder joins it to another literal at compile
// time.
#define YLIB_INSTALL_PREFIX "/usr/local"
#endif

namespace YAudioFileDetail {

// The extension of the path's last component, empty without a dot there.
YString ExtensionOf(const YString& path) {
    int32_t start = 0;
    for (int32_t i = path.Length() - 1; i >= 0; --i)
        if (path[i] == u'\\' || path[i] == u'/') {
            start = i + 1;
            break;
        }
    // Stopping at start keeps a dot in a folder name out: "/a.b/kick" has start 5, finds no dot
    // and gives an empty extension. "kick." gives an empty one too.
    for (int32_t i = path.Length() - 1; i >= start; --i)
        if (path[i] == u'.') return path.Mid(i + 1, path.Length() - i - 1);
    return YString();
}

bool Is(const YString& extension, const char* name) {
    const YString other = YString::Static(name);
    // The length test comes first so that a longer extension such as "wave" does not match "wav".
    return extension.Length() == other.Length() && extension.CompareNoCase(0, other, 0, other.Length()) == 0;
}

// A prefix test, so "aif", "aiff" and "AIFC" all match.
bool StartsWithAif(const YString& extension) {
    return extension.Length() >= 3 && extension.CompareNoCase(0, YString::Static("aif"), 0, 3) == 0;
}

// Opens path for reading, runs read on the stream and closes it.
template <typename Read> void WithFile(const YString& path, Read&& read) {
    // The stream is local, so it is also destroyed when read throws.
    YFileStream stream(path, YFileStream::kRead);
    read(stream);
}

} // namespace YAudioFileDetail

void YAudioFile::LoadWAV(YAudioSampleBuffer& buffer, const YString& path) {
    YAudioFileDetail::WithFile(path, [&](YFileStream& stream) {
        ReadWAV(buffer, stream);
        // The samples are loaded whatever the chunks after them hold.
        GuardBorder("Load custom chunks", [&] {
            // ReadWAV has moved the stream, and the chunk reader needs it at the start.
            stream.Seek(0, 0);
            ReadWAVChunks(buffer.NewCustomChunks(), stream);
        });
    });
}

void YAudioFile::LoadAIFF(YAudioSampleBuffer& buffer, const YString& path) {
    YAudioFileDetail::WithFile(path, [&](YFileStream& stream) { ReadAIFF(buffer, stream); });
}

void YAudioFile::LoadYAF(YAudioSampleBuffer& buffer, const YString& path) {
    YAudioFileDetail::WithFile(path, [&](YFileStream& stream) { ReadYAF(buffer, stream); });
}

void YAudioFile::LoadFLAC(YAudioSampleBuffer& buffer, const YString& path, int32_t frameLimit) {
    YAudioFileDetail::WithFile(path, [&](YFileStream& stream) { ReadFLAC(buffer, stream, frameLimit); });
}

void YAudioFile::LoadMP3(YAudioSampleBuffer& buffer, const YString& path) {
    YAudioFileDetail::WithFile(path, [&](YFileStream& stream) { ReadMP3(buffer, stream); });
}

void YAudioFile::Load(YAudioSampleBuffer& buffer, const YString& path) {
    using namespace YAudioFileDetail;
    // The largest int32_t value, passed as LoadFLAC's frame limit.
    constexpr int32_t kNoLimit = 2147483647;
    const YString extension = ExtensionOf(path);
    // A known extension is final: if its reader throws, the error goes to the caller and no other
    // reader is tried.
    if (Is(extension, "wav")) return LoadWAV(buffer, path);
    if (StartsWithAif(extension)) return LoadAIFF(buffer, path);
    if (Is(extension, "yaf")) return LoadYAF(buffer, path);
    if (Is(extension, "flac")) return LoadFLAC(buffer, path, kNoLimit);
    if (Is(extension, "mp3")) return LoadMP3(buffer, path);

    // Unknown extensions: each reader in turn until one takes the file.
    const auto probes = {+[](YAudioSampleBuffer& b, const YString& p) { LoadWAV(b, p); },
                         +[](YAudioSampleBuffer& b, const YString& p) { LoadAIFF(b, p); },
                         +[](YAudioSampleBuffer& b, const YString& p) { LoadYAF(b, p); },
                         +[](YAudioSampleBuffer& b, const YString& p) { LoadFLAC(b, p, kNoLimit); },
                         +[](YAudioSampleBuffer& b, const YString& p) {
                             // For other extensions this throw counts as a failed probe, so the
                             // loop runs out and the caller gets the unknown format message
                             // instead.
                             const YString e = ExtensionOf(p);
                             if (!Is(e, "mpg") && !Is(e, "mpeg"))
                                 ThrowYException(YString::Static("Not MPEG."));
                             LoadMP3(b, p);
                         }};
    for (auto probe : probes) {
        try {
            probe(buffer, path);
        } catch (const YException&) {
            continue;
        }
        // Outside the try, so a file that was accepted but has no samples ends the search here.
        if (buffer.GetLength() <= 0) ThrowYException(YString::Static("Empty audio file."));
        return;
    }
    YFormatter formatter{YString::Static("Unknown audio format {0}.")};
    formatter.AddText(path);
    ThrowYException(formatter.GetResult());
}

YString YAudioFile::GetDefaultSampleFolder() {
    return YString::FromUtf8(YLIB_INSTALL_PREFIX "/share/OstrelCompressor/Samples");
}
