#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/YString.h"
#include "graphics/YAlphaMask.h"

class YStream;
class YXMLItem;
class YTextSource;
struct FT_FaceRec_;

// One font file as the system font list and the font cache know it.
class YFontFileInfo {
public:
    virtual ~YFontFileInfo() = default;

    // Face name (family, plus a style that is not regular, italic or bold),
    // italic and bold of an opened FreeType face. Throws "Invalid font family
    // name." for a face without a family. Debian's regular faces are styled
    // "Book", "Normal" or "Roman": those count as regular, and "Oblique" as
    // italic.
    void ParseFace(FT_FaceRec_* face);
    // The font cache's "Font" element: "Path", "Face", and "I" and "B" only
    // when set.
    void Write(YXMLItem& item) const;
    void Read(const YXMLItem& item);

    YString path;
    YString face;
    bool italic = false;
    bool bold = false;
};

// One rendered character of a face: advance, bearings and coverage mask.
struct YGlyph {
    bool loaded = false;
    uint32_t glyphIndex = 0;
    int32_t advanceX = 0; // 26.6 fixed point
    int32_t advanceY = 0; // pixels
    int32_t left = 0;
    int32_t top = 0;
    std::unique_ptr<YAlphaMask> mask; // null for blanks and missing glyphs
};

// A font file held in memory and opened by FreeType at one size, with its
// metrics and a cache of rendered glyphs. System faces are shared through a
// process-wide list with reference counts.
// Threads: GetGlyph from any painting thread (the face lock guards the
// cache); GetShared and Release under the face-list lock.
class YFontFace : public YFontFileInfo {
public:
    YFontFace() noexcept = default;
    ~YFontFace() override;
    YFontFace(const YFontFace&) = delete;
    YFontFace& operator=(const YFontFace&) = delete;

    // The shared face for the request's face name, style and size, made and
    // sized when there is none; its count is raised for the caller.
    static YFontFace* GetShared(const YFontFileInfo& request, double height, double width);
    // Gives one reference back; the last deletes a shared face, and an
    // unshared face is deleted at once.
    void Release();
    void LoadFile(const YString& filePath);
    // Takes the bytes over and opens face 0. Throws "Invalid file contents.
    // Unknown font file format." or "Invalid file contents. Invalid font file
    // format." (code 256).
    void LoadFromMemory(std::vector<uint8_t> bytes);
    // Positive sizes in points at 72 dpi, negative ones pixel sizes; shrinks
    // the height by 0.9 until FreeType accepts it, or throws "Unable to accept
    // required font size.".
    void SetSize(double newHeight, double newWidth);
    // Synthesises italic (a shear) and bold (a stretch) the file lacks.
    void SynthesiseStyle(bool wantBold, bool wantItalic);
    // The cached glyph of a UTF-16 code unit, loaded on first use; valid as
    // long as the face.
    YGlyph* GetGlyph(char16_t code);

    bool HasFace() const noexcept { return ftFace != nullptr; }
    int32_t GetAscent() const noexcept { return ascent; }
    int32_t GetDescent() const noexcept { return descent; }
    int32_t GetLineHeight() const noexcept { return lineHeight; }
    double GetHeight() const noexcept { return height; }

private:
    void LoadGlyph(char16_t code, YGlyph& glyph);

    std::atomic<int32_t> references{0};
    bool shared = false;
    FT_FaceRec_* ftFace = nullptr;
    std::mutex lock;
    std::vector<uint8_t> fileData;
    double height = 0, width = 0;
    YGlyph table[256];
    // Codes from 256 on: 32 buckets by code AND 31, each sorted by code.
    std::vector<std::pair<char16_t, std::unique_ptr<YGlyph>>> buckets[32];
    int32_t ascent = 0, descent = 0, lineHeight = 0;

    friend class YFont;
};

struct YFontDescription {
    YString family;
    bool bold = false;
    bool italic = false;
    bool acceptOtherStyle = true;
    double height = 0;
    double width = 0;
};

// The framework's font: a description and the face that renders it.
// Measurement is in whole pixels from FreeType's 26.6 advances plus the
// letter spacing; no kerning.
// Threads: one thread at a time per font; faces may be shared across threads.
class YFont {
public:
    YFont() noexcept = default;
    virtual ~YFont();
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;

    // Called by the module object's constructor and destructor (and tests).
    static void InitializeLibrary();
    static void ShutdownLibrary();

    void Clear() noexcept;
    // Finds the family among the system fonts and takes a shared face;
    // throws the lookup's and the face's exceptions (the old face stays then).
    void SetDescription(const YFontDescription& description);
    // A face of its own from a font file's bytes.
    void LoadFromStream(YStream& stream, bool wantBold, bool wantItalic, double newHeight, double newWidth);

    int32_t GetTextWidth(const YString& text);
    int32_t GetFittingLength(const YString& text, int32_t maxWidth, int32_t* width);
    int32_t GetFittingLengthAtWord(const YString& text, int32_t maxWidth, int32_t* width);
    // The widest line and total height of the text (lines break at line feeds only).
    void MeasureText(const YString& text, int32_t& width, int32_t& height);
    // A one-line text turned by 90 degrees (vertical captions).
    void RenderToAlphaMask(const YString& text, YAlphaMask& result, bool counterClockwise);

    // The glyph of a code as this font shows it (upper-cased when set).
    YGlyph* GetGlyph(char16_t code);
    // trunc((advance + letter spacing) / 64).
    int32_t AdvanceOf(const YGlyph& glyph) const noexcept { return (glyph.advanceX + letterSpacing) / 64; }
    YFontFace* GetFace() const noexcept { return face; }
    bool HasFace() const noexcept { return face != nullptr; }

    // The system font list: scanned once, from the framework's "Fonts" data
    // folder when it holds a font file, else from /usr/share/fonts,
    // /usr/local/share/fonts, the XDG data home's fonts and ~/.fonts, with
    // the per-user cache "SystemFonts11all.cache".
    static void EnsureFontsScanned();
    static void ReScanSystemFonts();
    // The scan itself over given folders and cache file, tried in order:
    // the first folder list that holds a font file is used.
    static void ScanFontFolders(const std::vector<std::vector<YString>>& folderSets,
                                const YString& cachePath);
    static void FindFontFile(const YString& family, bool wantBold, bool wantItalic, bool acceptOther,
                             YFontFileInfo& result);
    static const std::vector<std::unique_ptr<YFontFileInfo>>& GetSystemFonts() noexcept;
    // Empties the list and clears its scanned flag.
    static void ClearSystemFonts() noexcept;

    int32_t letterSpacing = 0; // 26.6
    int32_t verticalShift = 0;
    int32_t verticalSpace = 0;
    bool upperCase = false;
    YString family;
    bool bold = false;
    bool italic = false;
    bool acceptOtherStyle = true;
    double height = 0;
    double width = 0;

private:
    YFontFace* face = nullptr;
};
