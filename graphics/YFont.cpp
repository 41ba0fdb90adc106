/*
 * Turns a font description, or the bytes of a font file, into a FreeType face at a given size, and
 * serves glyph masks, advances and text widths from it. A description goes through FindFontFile to
 * a file path and then to a face shared by reference count in a process-wide list, while a stream
 * yields a face owned by one font. Either way the order is load, synthesise style, set size,
 * because each step needs the results of the one before. Glyphs are then rendered on first request
 * and stay cached in the face. The single FreeType library behind them is counted too, and its
 * faces must go before it does.
 */
#include "graphics/YFont.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include "core/YException.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"

namespace {

FT_Library library = nullptr;
// InitializeLibrary calls not yet matched by ShutdownLibrary. Library() adds one when it has to
// start FreeType itself.
int32_t libraryUsers = 0;

// Shared faces; the lock serialises GetShared and Release.
std::mutex faceListLock;
std::vector<YFontFace*> faceList;
// Set as the list goes at the library's end: a host may release a plug-in
// (and its fonts) from an exit handler that runs after that, and a face then
// just goes.
bool faceListGone = false;
// Declared after the list, so it is destroyed before it: the flag is already set when the list's
// storage goes. The flag itself is a plain bool without a destructor and can still be read then.
struct FaceListEnd {
    ~FaceListEnd() { faceListGone = true; }
} faceListEnd;

bool SameText(const YString& a, const YString& b) {
    return a.CompareNoCase(0, b, 0, 2147483647) == 0;
}

FT_Library Library() {
    if (!library) YFont::InitializeLibrary();
    return library;
}

} // namespace

// --- YFontFileInfo ---

void YFontFileInfo::ParseFace(FT_FaceRec_* ftFace) {
    if (!ftFace->family_name) ThrowYException(YString::Static("Invalid font family name."), 0);
    face = YString::FromUtf8(ftFace->family_name);
    italic = (ftFace->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    bold = (ftFace->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    if (!ftFace->style_name || !*ftFace->style_name) return;
    const YString style = YString::FromUtf8(ftFace->style_name);
    // Debian's regular faces are styled "Book", "Normal" or "Roman", and its
    // italic ones "Oblique".
    static const char* const kPlain[] = {"regular", "italic", "bold", "book", "normal", "roman", "oblique"};
    // A plain style adds nothing to the name, so those files share one face name and differ by
    // their flags. Any other style becomes part of the name: family "Sample" with style "Light"
    // gives "Sample Light", which callers then ask for as a family.
    for (const char* plain : kPlain)
        if (SameText(style, YString::Static(plain))) {
            if (std::strcmp(plain, "oblique") == 0) italic = true;
            return;
        }
    face.Append(YString::Static(" "));
    face.Append(style);
}

void YFontFileInfo::Write(YXMLItem& item) const {
    // A variant that holds text appends to it: each text gets its own.
    YVariant pathText, faceText;
    pathText.SetText(path);
    item.SetAttribute(YHashedString("Path"), pathText);
    faceText.SetText(face);
    item.SetAttribute(YHashedString("Face"), faceText);
    YVariant one;
    one.SetInt8(1);
    if (italic) item.SetAttribute(YHashedString("I"), one);
    if (bold) item.SetAttribute(YHashedString("B"), one);
}

// A missing "Path" or "Face" leaves that field as it was, so an entry read into a new object keeps
// an empty text. Missing "I" or "B" means false, matching Write, which leaves them out when unset.
void YFontFileInfo::Read(const YXMLItem& item) {
    if (const YXMLAttribute* a = item.FindAttribute(YHashedString("Path"))) a->GetValue().CopyTextTo(path);
    if (const YXMLAttribute* a = item.FindAttribute(YHashedString("Face"))) a->GetValue().CopyTextTo(face);
    const YXMLAttribute* i = item.FindAttribute(YHashedString("I"));
    italic = i && i->GetValue().GetBool();
    const YXMLAttribute* b = item.FindAttribute(YHashedString("B"));
    bold = b && b->GetValue().GetBool();
}

// --- YFontFace ---

YFontFace::~YFontFace() {
    for (YGlyph& glyph : table) glyph.mask.reset();
    for (auto& bucket : buckets) bucket.clear();
    // FreeType reads from fileData as long as the face is open, so the face is closed here, before
    // the members are destroyed.
    if (ftFace) FT_Done_Face(ftFace);
}

// Searches and loads under one lock, so two threads that ask for the same new face cannot both
// create it. Sizes are compared with a tolerance of 1e-4, as they are doubles.
YFontFace* YFontFace::GetShared(const YFontFileInfo& request, double newHeight, double newWidth) {
    std::lock_guard<std::mutex> guard(faceListLock);
    for (YFontFace* f : faceList)
        if (SameText(f->face, request.face) && f->italic == request.italic && f->bold == request.bold &&
            std::fabs(f->height - newHeight) < 1e-4 && std::fabs(f->width - newWidth) < 1e-4) {
            ++f->references;
            return f;
        }
    auto made = std::make_unique<YFontFace>();
    made->LoadFile(request.path);
    // Needs the italic and bold flags that LoadFile took from the file, since a style is
    // synthesised only where the file lacks it.
    made->SynthesiseStyle(request.bold, request.italic);
    made->SetSize(newHeight, newWidth);
    made->references = 1;
    made->shared = true;
    // The face is found by the request's name, whatever the file calls itself.
    made->face = request.face;
    // The unique_ptr still owns the face here, so a throw from the load steps or from this call
    // frees it and leaves nothing behind in the list.
    faceList.push_back(made.get());
    return made.release();
}

// For a shared face the count drops under the list lock, so GetShared cannot hand the face out
// between the count reaching zero and its removal from the list. The pointer must not be used
// after this call.
void YFontFace::Release() {
    if (!shared || faceListGone) {
        delete this;
        return;
    }
    std::lock_guard<std::mutex> guard(faceListLock);
    if (--references > 0) return;
    const auto at = std::find(faceList.begin(), faceList.end(), this);
    if (at != faceList.end()) faceList.erase(at);
    delete this;
}

void YFontFace::LoadFile(const YString& filePath) {
    YFileStream file(filePath, YFileStream::kRead);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (int64_t n; (n = file.Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    LoadFromMemory(std::move(bytes));
    path = filePath;
}

// FreeType does not copy the bytes, so fileData has to outlive the open face. That is why the old
// face is closed before its bytes are replaced. After a throw the object has neither face nor
// bytes, and the style, size and glyph methods then do nothing but return.
void YFontFace::LoadFromMemory(std::vector<uint8_t> bytes) {
    if (ftFace) FT_Done_Face(ftFace);
    ftFace = nullptr;
    fileData = std::move(bytes);
    FT_Face opened = nullptr;
    const FT_Error error =
        FT_New_Memory_Face(Library(), fileData.data(), FT_Long(fileData.size()), 0, &opened);
    if (error) {
        fileData.clear();
        ThrowYException(YString::Static(error == FT_Err_Unknown_File_Format
                                            ? "Invalid file contents. Unknown font file format."
                                            : "Invalid file contents. Invalid font file format."),
                        YException::kData);
    }
    // ParseFace throws for a face without a family name. The opened face is closed before the
    // bytes it reads from are cleared.
    try {
        ParseFace(opened);
    } catch (...) {
        FT_Done_Face(opened);
        fileData.clear();
        throw;
    }
    ftFace = opened;
    ascent = 0;
    lineHeight = 0;
}

// Sets the transform FreeType applies to each glyph loaded later, its advance included. Glyphs
// already in the cache keep their old shape, so this belongs before the first GetGlyph.
void YFontFace::SynthesiseStyle(bool wantBold, bool wantItalic) {
    if (!ftFace) return;
    // 16.16 fixed point: 0x10000 is 1.0. The xy term 0x4000 is 0.25, so a point 8 units above the
    // baseline moves 2 to the right; the xx term 0x14000 is 1.25, so 8 units of width become 10.
    FT_Matrix matrix{0x10000, 0, 0, 0x10000};
    if (wantItalic && !italic) {
        italic = true;
        matrix.xy = 0x4000;
        if (wantBold && !bold) {
            bold = true;
            matrix.xx = 0x14000;
        }
    } else if (wantBold && !bold) {
        bold = true;
        matrix.xx = 0x14000;
    } else {
        return;
    }
    FT_Set_Transform(ftFace, &matrix, nullptr);
}

void YFontFace::SetSize(double h, double w) {
    if (!ftFace) return;
    for (;;) {
        // FreeType takes sizes in 26.6 units, so 12 points are passed as 768; a zero resolution
        // means 72 dpi. If either size is negative, both are negated and truncated to whole
        // pixels.
        const FT_Error error =
            w >= 0 && h >= 0 ? FT_Set_Char_Size(ftFace, FT_F26Dot6(64 * w), FT_F26Dot6(64 * h), 0, 0)
                             : FT_Set_Pixel_Sizes(ftFace, FT_UInt(std::trunc(-w)), FT_UInt(std::trunc(-h)));
        if (!error && ftFace->size->metrics.height > 0) break;
        // A refused height of 12 is followed by about 10.8, then 9.7, and so on while it stays
        // above 1. A negative height fails this test at once, so a refused pixel size throws
        // without a second try. The negated comparison also stops on a NaN.
        h *= double(0.9f);
        if (!(h > 1.0)) ThrowYException(YString::Static("Unable to accept required font size."), 0);
    }
    const FT_Size_Metrics& m = ftFace->size->metrics;
    ascent = int32_t(m.ascender / 64);
    descent = -int32_t(m.descender / 64);
    // The metrics are 26.6 values and descender is negative below the baseline: -192 gives a
    // descent of 3. The maximum keeps a line at least as tall as ascent plus descent.
    lineHeight = std::max(int32_t(m.height >> 6), ascent + descent);
    height = h;
    width = w;
}

// The lock covers both the cache and the rendering, because FreeType renders into the one glyph
// slot of the face. The returned pointer stays valid when more glyphs arrive: the table has a
// fixed place, and the buckets move only their unique_ptrs.
YGlyph* YFontFace::GetGlyph(char16_t code) {
    std::lock_guard<std::mutex> guard(lock);
    if (code < 256) {
        YGlyph& glyph = table[code];
        if (!glyph.loaded) LoadGlyph(code, glyph);
        return &glyph;
    }
    // Code 1046 goes to bucket 22, since 1046 AND 31 is 22. The binary search relies on the
    // insertion at "at" below keeping each bucket sorted.
    auto& bucket = buckets[code & 31];
    auto at = std::lower_bound(bucket.begin(), bucket.end(), code,
                               [](const auto& entry, char16_t c) { return entry.first < c; });
    if (at != bucket.end() && at->first == code) return at->second.get();
    auto glyph = std::make_unique<YGlyph>();
    LoadGlyph(code, *glyph);
    return bucket.emplace(at, code, std::move(glyph))->second.get();
}

void YFontFace::LoadGlyph(char16_t code, YGlyph& glyph) {
    // Set before anything can fail, so a character that is missing or cannot be rendered is
    // remembered as a blank with zero advance and not tried again.
    glyph.loaded = true;
    if (!ftFace) return;
    glyph.glyphIndex = FT_Get_Char_Index(ftFace, code);
    if (glyph.glyphIndex == 0) return;
    if (FT_Load_Glyph(ftFace, glyph.glyphIndex, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT)) return;
    const FT_GlyphSlot slot = ftFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > 0 && bitmap.rows > 0) {
        // Rows by FreeType's pitch (it may pad or run bottom-up), and 1-bit
        // embedded bitmaps expanded to 0 and 255.
        FT_Bitmap grey;
        FT_Bitmap_Init(&grey);
        const FT_Bitmap* source = &bitmap;
        int scale = 1;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            if (FT_Bitmap_Convert(library, &bitmap, &grey, 1) == 0 && grey.num_grays > 1) {
                source = &grey;
                // Converted pixels run from 0 to num_grays - 1 and are stretched to 0 to 255: with
                // 4 levels the scale is 85, so a value of 2 becomes 170.
                scale = 255 / (grey.num_grays - 1);
            } else {
                source = nullptr;
            }
        }
        if (source) {
            auto mask = std::make_unique<YAlphaMask>();
            mask->Create(int32_t(source->width), int32_t(source->rows));
            const int pitch = source->pitch;
            for (uint32_t y = 0; y < source->rows; ++y) {
                // With a negative pitch the last row comes first in memory: for 10 rows and a
                // pitch of -4, row 0 is read at offset 36 and row 9 at offset 0.
                const uint8_t* row = source->buffer + (pitch >= 0 ? int64_t(y) * pitch
                                                                  : int64_t(source->rows - 1 - y) * -pitch);
                uint8_t* out = &mask->At(0, int32_t(y));
                // One bit per pixel, highest bit first: pixel 10 is bit 0x20 of byte 1.
                if (source->pixel_mode == FT_PIXEL_MODE_MONO)
                    for (uint32_t x = 0; x < source->width; ++x)
                        out[x] = row[x >> 3] & (0x80 >> (x & 7)) ? 255 : 0;
                else
                    for (uint32_t x = 0; x < source->width; ++x)
                        out[x] = uint8_t(std::min(255, row[x] * scale));
            }
            glyph.mask = std::move(mask);
        } else {
            glyph.mask.reset();
        }
        FT_Bitmap_Done(library, &grey);
    } else {
        glyph.mask.reset();
    }
    // Kept in 26.6 units so that AdvanceOf can add the letter spacing before it rounds to pixels.
    glyph.advanceX = int32_t(slot->advance.x);
    glyph.advanceY = int32_t(slot->advance.y / 64);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
}

// --- YFont ---

YFont::~YFont() {
    Clear();
}

void YFont::InitializeLibrary() {
    if (libraryUsers++ == 0 && !library) FT_Init_FreeType(&library);
}

// The last user's call takes everything down; calls beyond the count are ignored. Shared faces are
// deleted here whatever their reference count, so fonts have to give theirs back first.
void YFont::ShutdownLibrary() {
    if (libraryUsers <= 0 || --libraryUsers > 0) return;
    ClearSystemFonts();
    {
        std::lock_guard<std::mutex> guard(faceListLock);
        for (YFontFace* f : faceList) delete f;
        faceList.clear();
    }
    // FreeType destroys any face still open along with its library, so the faces above are deleted
    // first, while FT_Done_Face can still be called on them.
    FT_Done_FreeType(library);
    library = nullptr;
}

void YFont::Clear() noexcept {
    GuardBorder("YFont::Clear", [&] {
        if (!face) return;
        YFontFace* old = face;
        face = nullptr;
        old->Release();
    });
}

void YFont::SetDescription(const YFontDescription& d) {
    if (face && d.bold == bold && d.italic == italic && std::fabs(d.height - height) < 1e-10 &&
        std::fabs(d.width - width) < 1e-10 && SameText(d.family, family) &&
        d.acceptOtherStyle == acceptOtherStyle)
        return;
    family = d.family;
    bold = d.bold;
    italic = d.italic;
    acceptOtherStyle = d.acceptOtherStyle;
    height = d.height;
    width = d.width;
    YFontFileInfo request;
    FindFontFile(family, bold, italic, acceptOtherStyle, request);
    // FindFontFile returned the style of the file it settled on. Putting the wanted style back
    // lets GetShared look for that style and synthesise what the file lacks.
    request.italic = italic;
    request.bold = bold;
    YFontFace* shared = YFontFace::GetShared(request, height, width);
    // The old face goes only after the new one is held, so a throw above keeps it. If both are the
    // same face, its count does not touch zero in between.
    Clear();
    face = shared;
}

void YFont::LoadFromStream(YStream& stream, bool wantBold, bool wantItalic, double newHeight,
                           double newWidth) {
    Clear();
    // Set before loading, unlike in SetDescription: if the bytes cannot be opened, the font is
    // left with an empty face whose glyphs are blank.
    face = new YFontFace();
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (int64_t n; (n = stream.Read(chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    face->LoadFromMemory(std::move(bytes));
    face->SynthesiseStyle(wantBold, wantItalic);
    face->SetSize(newHeight, newWidth);
}

// Needs a face. Upper-casing covers a to z alone; other letters pass unchanged.
YGlyph* YFont::GetGlyph(char16_t code) {
    if (upperCase && code >= u'a' && code <= u'z') code = char16_t(code - 32);
    return face->GetGlyph(code);
}

// Each advance is cut to whole pixels before it is added: ten characters of 7.5 pixels make 70,
// not 75. Control characters are measured as well, unlike in the fitting methods.
int32_t YFont::GetTextWidth(const YString& text) {
    int32_t total = 0;
    for (int32_t i = 0; i < text.Length(); ++i) total += AdvanceOf(*GetGlyph(text[i]));
    return total;
}

// Returns how many code units fit, stopping in front of a line feed. Other control characters
// except tab count towards the length but not the width. With advances of 8 and a maximum of 20,
// "abc" gives 2 and a width of 16.
int32_t YFont::GetFittingLength(const YString& text, int32_t maxWidth, int32_t* width) {
    int32_t running = 0, i = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') break;
        if (c < 32 && c != u'\t') continue;
        const int32_t next = running + AdvanceOf(*GetGlyph(c));
        if (next > maxWidth) break;
        running = next;
    }
    if (width) *width = running;
    return i;
}

// Returns where the next line starts, so a line feed or the space at the break is included in the
// length. With advances of 8 and a maximum of 35, "ab cd" gives 3 and a width of 16, the space
// left out. A word without an earlier break is cut where it overflows, which gives 0 when even the
// first character is too wide.
int32_t YFont::GetFittingLengthAtWord(const YString& text, int32_t maxWidth, int32_t* width) {
    int32_t running = 0, breakAt = 0, breakWidth = 0;
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            if (width) *width = running;
            return i + 1;
        }
        // Noted before the character is measured, so a space that itself overflows still ends the
        // line and is consumed with it.
        if (c == u' ' || c < 32) {
            breakAt = i + 1;
            breakWidth = running;
        }
        if (c < 32 && c != u'\t') continue;
        const int32_t next = running + AdvanceOf(*GetGlyph(c));
        if (next > maxWidth) {
            if (breakAt > 0) {
                if (width) *width = breakWidth;
                return breakAt;
            }
            if (width) *width = running;
            return i;
        }
        running = next;
    }
    if (width) *width = running;
    return text.Length();
}
