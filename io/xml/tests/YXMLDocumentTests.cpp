/*
 * Saves item trees as YBX or XML text, plain or compressed, and as a Base64 line starting with a
 * dollar sign, then loads them back leniently and strictly from memory and from files. The helpers
 * at the top build one rich tree and one old tree; most tests load over the old one, so that
 * leftovers or unwanted changes show in Compare. Further tests feed damaged, oversized and endless
 * input, and streams that throw, to fix what each kind of load reports and leaves behind. Two
 * settings outside the trees steer the results, the YBX switch and the thread's load limits, and
 * both are changed only through scope objects that put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

namespace YXMLLoadTestsDetail {

using Bytes = std::vector<uint8_t>;

// XML text saves start with exactly these bytes, line break included, in the plain and in the
// compressed layout.
const std::string kProlog = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::FromUtf8(name));
}

// A tree shaped like a plug-in state: parameters with numbers of several
// kinds, texts with markup characters, a compressed block, nested groups.
void BuildState(YXMLItem& root) {
    root.SetName(YString("OstrelCompressor"));
    YVariant version;
    version.SetInt(3);
    root.SetAttribute(Key("version"), version);
    YXMLItem& parameters = root.AddSubItem(YString("Parameters"));
    // The last two names hold &, < and >, which have to be escaped in XML text and must come back
    // unescaped.
    const char* names[] = {"Threshold", "Ratio", "Attack & Release", "Knee <soft>"};
    for (int i = 0; i < 4; ++i) {
        YXMLItem& parameter = parameters.AddSubItem(YString("Parameter"));
        YVariant id;
        id.SetInt(i * 1000);
        parameter.SetAttribute(Key("id"), id);
        YVariant name;
        name.SetText(YString::FromUtf8(names[i]));
        parameter.SetAttribute(Key("name"), name);
        YVariant value;
        // 0, 0.25, 0.5 and 0.75 are exact in binary and short in decimal, so writing them as text
        // loses nothing and the trees still compare equal.
        value.SetDouble(0.25 * i);
        parameter.SetAttribute(Key("value"), value);
    }
    // The three escaped bytes are one dash outside ASCII, so a save or load that mixes up bytes
    // and characters shows here.
    root.AddSubItem(YString("Preset")).Value().SetText(YString::FromUtf8("Vocal \xE2\x80\x93 gentle"));
    const uint8_t curve[] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0};
    YXMLBinaryValue::Set(root.AddSubItem(YString("Curve")), curve, sizeof curve, true);
    root.AddSubItem(YString("Editor")).AddSubItem(YString("Window")).AddSubItem(YString("Size"));
}

// Sets "DisableYBX" for a scope.
class DisableYBXScope {
public:
    // The initialiser reads the old setting before the body changes it; the other way round, the
    // destructor would restore the new value. Because the destructor does the restoring, a failed
    // ASSERT or an exception cannot carry the setting over into the next test.
    explicit DisableYBXScope(bool disable) : saved(GetDisableYBX()) { SetDisableYBX(disable); }
    ~DisableYBXScope() { SetDisableYBX(saved); }

private:
    bool saved;
};

Bytes Contents(YMemoryStream& stream) {
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

// The form depends on two things: compress, given here, and the YBX setting in force at the moment
// of the call. Tests that want XML text therefore need a DisableYBXScope alive around this call.
Bytes Save(const YXMLItem& item, bool compress) {
    YMemoryStream stream;
    YXMLDocument::Save(item, stream, compress);
    return Contents(stream);
}

Bytes Inflate(const Bytes& bytes) {
    // The stream's constructor takes a mutable pointer, hence the cast; the stream serves only as
    // a source here. The same holds for the other casts of this kind below.
    YMemoryStream source(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
    YZlibStream zlib;
    zlib.Init(&source, false, 100);
    YMemoryStream target;
    zlib.CopyTo(target, INT64_MAX);
    return Contents(target);
}

Bytes FromText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string Start(const Bytes& bytes, size_t count) {
    // The smaller of the two lengths keeps the range inside bytes. A save that came out too short
    // then fails its comparison instead of reading past the end.
    return std::string(bytes.begin(), bytes.begin() + std::min(count, bytes.size()));
}

void Load(YXMLItem& item, const Bytes& bytes, bool strict) {
    YMemoryStream stream(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
    if (strict)
        YXMLDocument::LoadStrict(item, stream);
    else
        YXMLDocument::Load(item, stream);
}

// An item holding data that a failed strict load must leave alone.
void BuildOld(YXMLItem& item) {
    item.SetName(YString("old"));
    YVariant keep;
    keep.SetInt(1);
    item.SetAttribute(Key("keep"), keep);
    item.AddSubItem(YString("child"));
}

// Real files in a fresh temporary folder.
class YXMLLoadFileTests : public testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return folder.PathOf(name); }
    Bytes ReadFile(const std::string& name) const {
        const std::string bytes = folder.ReadFile(name);
        return Bytes(bytes.begin(), bytes.end());
    }
    // Names in the folder, so that a left-over temporary file shows.
    std::vector<std::string> Listing() const { return folder.Names(); }

    // GoogleTest creates a new fixture object for each test, so each one starts with its own
    // folder and Listing shows only what that test left there.
    YTemporaryFolder folder;
};

TEST(YXMLLoadTests, EveryFormLoadsBackTheTree) {
    YXMLItem state;
    BuildState(state);
    struct Case {
        const char* label;
        bool disableYBX, compress;
        std::string start;      // the saved bytes begin so
        std::string innerStart; // and, when compressed, their content
    };
    // The start of YBX is given with its length, since its first byte is 0 and a plain C string
    // would end there and match anything. The two XML rows differ in layout: uncompressed text
    // breaks the line after the root's tag, while the compressed form goes straight on with
    // <Parameters>.
    for (const Case& c : {Case{"YBX", false, false, std::string("\0YBX", 4), ""},
                          Case{"compressed YBX", false, true, "\x78\xDA", std::string("\0YBX", 4)},
                          Case{"XML text", true, false, kProlog + "<OstrelCompressor version=\"3\">\n", ""},
                          Case{"compressed XML text", true, true, "\x78\xDA",
                               kProlog + "<OstrelCompressor version=\"3\"><Parameters>"}}) {
        DisableYBXScope scope(c.disableYBX);
        const Bytes saved = Save(state, c.compress);
        EXPECT_EQ(Start(saved, c.start.size()), c.start) << c.label;
        if (c.compress) {
            EXPECT_EQ(Start(Inflate(saved), c.innerStart.size()), c.innerStart) << c.label;
        }

        // The line is checked in all four rows, also those that save uncompressed: its content
        // starts with the zlib header either way. In Base64 the bits of 0x78 0xDA begin with the
        // groups 30 and 13, which are e and N.
        const std::string line = YXMLDocument::SaveToBase64Text(state).ToUtf8();
        EXPECT_EQ(line.substr(0, 3), "$eN") << c.label; // "$" and the base64 of 0x78 0xDA
        // The line is tried with and without a line break, so its end may be marked by either a
        // break or the end of the stream.
        for (const Bytes& form : {saved, FromText(line), FromText(line + "\n")}) {
            for (bool strict : {false, true}) {
                YXMLItem loaded;
                // The target starts with other content. Were its attribute or subitem to survive
                // the load, Compare would not give 0.
                BuildOld(loaded);
                Load(loaded, form, strict);
                // XML text brings numbers back as texts, so this holds only because Compare takes
                // a number and its written form as equal. The kinds themselves are checked in
                // YBXKeepsValueKindsAndTextGivesTexts.
                EXPECT_EQ(loaded.Compare(state), 0) << c.label << (strict ? " strict" : " lenient");
            }
        }
    }
}

// A memory stream of a derived class, which the loads read through Read
// like any stream rather than in place.
class DerivedMemoryStream final : public YMemoryStream {
public:
    using YMemoryStream::YMemoryStream;
};

TEST(YXMLLoadTests, AMemoryStreamLoadsAsAnyStreamDoes) {
    // Plain memory streams are parsed where their bytes lie: the tree, the
    // error and where the stream is left must be those of a read.
    YXMLItem state;
    BuildState(state);
    const Bytes saved = Save(state, false);
    const Bytes shortened(saved.begin(), saved.begin() + std::ptrdiff_t(saved.size() / 2));
    // It differs from the YBX start in its first byte alone, 1 instead of 0, so it must not be
    // taken for YBX.
    const Bytes notYBX = FromText("\x01YBX");
    for (const Bytes& bytes : {saved, shortened, notYBX}) {
        for (bool strict : {false, true}) {
            // Returns the message of the error, or an empty text when the load succeeds, so that
            // one comparison covers both whether the two loads fail and how.
            const auto load = [&](YMemoryStream& stream, YXMLItem& item) {
                try {
                    strict ? YXMLDocument::LoadStrict(item, stream) : YXMLDocument::Load(item, stream);
                } catch (const YException& e) {
                    return e.GetMessage().ToUtf8();
                }
                return std::string();
            };
            YXMLItem inPlace, read;
            // Both targets begin alike and filled. A failed load must then also agree on what it
            // does to old content, whether it clears it or leaves it.
            BuildOld(inPlace);
            BuildOld(read);
            YMemoryStream plain(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
            DerivedMemoryStream derived(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
            EXPECT_EQ(load(plain, inPlace), load(derived, read)) << bytes.size() << strict;
            EXPECT_EQ(inPlace.Compare(read), 0) << bytes.size() << strict;
            EXPECT_EQ(plain.GetPosition(), derived.GetPosition()) << bytes.size() << strict;
        }
    }
    // The tree owns its texts: the bytes may go once it is loaded.
    YXMLItem loaded;
    {
        // The bytes are overwritten while their memory still exists. A text that still pointed
        // into them would read as 0xEE and fail the comparison, where freed memory would give
        // undefined behaviour.
        Bytes copy = saved;
        YMemoryStream stream(copy.data(), int64_t(copy.size()));
        YXMLDocument::LoadStrict(loaded, stream);
        std::fill(copy.begin(), copy.end(), uint8_t(0xEE));
    }
    EXPECT_EQ(loaded.Compare(state), 0);
}

TEST(YXMLLoadTests, YBXKeepsValueKindsAndTextGivesTexts) {
    YXMLItem state;
    BuildState(state);
    for (bool disable : {false, true}) {
        DisableYBXScope scope(disable);
        YXMLItem loaded;
        Load(loaded, Save(state, true), false);
        const YXMLItem* parameter = loaded.GetRequiredSubItem(YString("Parameters")).GetFirstSubItem();
        // An ASSERT rather than an EXPECT, since the next statement dereferences the pointer.
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->FindAttribute(Key("value"))->GetValue().GetType(),
                  disable ? YVariant::kText : YVariant::kDouble);
        const YVariant& curve = loaded.GetRequiredSubItem(YString("Curve")).GetValue();
        EXPECT_EQ(curve.GetType(), disable ? YVariant::kText : YVariant::kBytes);
    }
}

TEST(YXMLLoadTests, EveryAttemptStartsAtTheStreamsPosition) {
    YXMLItem state;
    BuildState(state);
    const std::string header = "HEADER";
    for (bool disable : {false, true}) {
        for (bool compress : {false, true}) {
            DisableYBXScope scope(disable);
            YMemoryStream stream;
            // The document starts at position 6, behind the header. A load that tries one form
            // after another has to go back to 6 for each try; going back to 0 would make it read
            // HEADER as the start of the document.
            stream.Write(header.data(), int64_t(header.size()));
            YXMLDocument::Save(state, stream, compress);
            for (bool strict : {false, true}) {
                // The previous load has moved the position, so it is set again before each one.
                // Origin 0 counts from the start of the stream.
                stream.Seek(int64_t(header.size()), 0);
                YXMLItem loaded;
                if (strict)
                    YXMLDocument::LoadStrict(loaded, stream);
                else
                    YXMLDocument::Load(loaded, stream);
                EXPECT_EQ(loaded.Compare(state), 0) << disable << compress << strict;
            }
        }
    }
}

TEST(YXMLLoadTests, ADollarLineMayHoldAnotherDollarLine) {
    YXMLItem state;
    BuildState(state);
    // This line is itself a dollar sign and Base64 of compressed data. Encoded once more, it makes
    // the load undo two text layers before it reaches the zlib stream.
    const YString inner = YXMLDocument::SaveToBase64Text(state);
    YMemoryStream innerBytes;
    innerBytes.WriteText(inner);
    const std::string outer = Base64EncodeStream(innerBytes, true, true).ToUtf8();
    for (bool strict : {false, true}) {
        YXMLItem loaded;
        Load(loaded, FromText(outer), strict);
        EXPECT_EQ(loaded.Compare(state), 0);
    }
}

TEST(YXMLLoadTests, LenientLoadKeepsWhatItCouldReadAndStrictLoadRefuses) {
    YXMLItem state;
    BuildState(state);
    Bytes damaged = Save(state, true);
    // XOR with a value other than 0 changes the byte whatever it held, so the damage is certain
    // even if the saved bytes change some day.
    damaged[damaged.size() / 2] ^= 0x55;
    const Bytes compressed = Save(state, true);
    const Bytes truncated(compressed.begin(), compressed.begin() + long(compressed.size() / 2));
    Bytes plainTruncated = Save(state, false);
    // One missing byte is enough. YBX leaves nothing of the tree in a lenient load, unlike XML
    // text, which keeps the elements read before the error.
    plainTruncated.pop_back();
    struct Case {
        const char* label;
        Bytes bytes;
        const char* name; // what the lenient load leaves as the item's name
        int32_t subItems;
    };
    // In the first row the error is the closing d inside c. By then a holds b and c, which gives
    // the 2 subitems; in the second row b is open when the text ends and still counts. The row
    // with empty bytes is a marker that the loop replaces with the long text built below.
    const Case cases[] = {
        {"XML text with an error in the middle", FromText("<a x=\"1\"><b/><c></d></a>"), "a", 2},
        {"XML text that ends inside an element", FromText("<a><b>text"), "a", 1},
        {"compressed XML text damaged halfway", {}, "", 0}, // filled below
        {"damaged compressed YBX", damaged, "", 0},
        {"truncated compressed YBX", truncated, "", 0},
        {"truncated plain YBX", plainTruncated, "", 0},
        {"spaces", FromText("    \n  "), "", 0},
        {"binary garbage", Bytes{1, 2, 3, 0xFF, 0}, "", 0},
    };
    // Mostly one long text value, so that the cut lies inside it, well past
    // the first chunks that the XML text reader takes from the zlib stream.
    Bytes text;
    {
        YXMLItem large;
        BuildState(large);
        YString notes;
        // The remainders jump about, 0, 7919, 5831 and so on, which keeps deflate from folding the
        // text into a few bytes. Notes is added last, so the root and the earlier subitems lie
        // before the cut.
        for (int i = 0; i < 3000; ++i)
            notes.Append(YString::FromInteger(int64_t(i) * 7919 % 10007)).Append(u' ');
        large.AddSubItem(YString("Notes")).Value().SetText(notes);
        // Declared after the tree is built and closed with this block, so only this Save writes
        // XML text.
        DisableYBXScope scope(true);
        text = Save(large, true);
        text.erase(text.begin() + long(text.size() * 2 / 3), text.end());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Bytes& bytes = c.bytes.empty() ? text : c.bytes;
        YXMLItem lenient;
        BuildOld(lenient);
        Load(lenient, bytes, false);
        // How far the reader gets in the cut stream depends on its chunks, so this row asks only
        // for the root's name and at least one subitem, not for an exact count.
        if (c.bytes.empty()) {
            // What came before the damage: the root and its first subitems.
            EXPECT_EQ(lenient.GetName(), YString("OstrelCompressor")) << c.label;
            EXPECT_GT(lenient.GetSubItemCount(), 0) << c.label;
        } else {
            EXPECT_EQ(lenient.GetName(), YString::FromUtf8(c.name)) << c.label;
            EXPECT_EQ(lenient.GetSubItemCount(), c.subItems) << c.label;
            // The lenient load empties the item first: old content is gone even when nothing could
            // be read in its place.
            EXPECT_FALSE(lenient.HasAttribute(Key("keep"))) << c.label;
        }

        YXMLItem strict, old;
        BuildOld(strict);
        BuildOld(old);
        // One message covers all these kinds of damage in a strict load. The target must equal a
        // second, untouched old tree afterwards, so a strict load may not change the item before
        // it has the complete tree.
        ExpectThrows([&] { Load(strict, bytes, true); },
                     "No complete XML tree could be read from the stream.", YException::kData);
        EXPECT_EQ(strict.Compare(old), 0) << c.label;
    }
}

TEST(YXMLLoadTests, InputThatCannotBeReadThrows) {
    struct Case {
        const char* label;
        std::string bytes;
        const char* message; // of the lenient load
    };
    // These inputs throw even in a lenient load, unlike the damaged ones above. In the last row no
    // character after the dollar sign belongs to the Base64 alphabet, so decoding gives no bytes
    // and the message is the one for empty input.
    for (const Case& c :
         {Case{"empty", "", "Could not read the required data from stream."},
          Case{"a dollar alone", "$", "Could not load a line from stream."},
          Case{"a dollar line of nothing", "$!!!\n", "Could not read the required data from stream."}}) {
        SCOPED_TRACE(c.label);
        YXMLItem item;
        ExpectThrows([&] { Load(item, FromText(c.bytes), false); }, c.message, YException::kData);
        YXMLItem strict, old;
        BuildOld(strict);
        BuildOld(old);
        // Only the code is checked here, since the messages in the table are those of the lenient
        // load.
        ExpectThrows([&] { Load(strict, FromText(c.bytes), true); }, YException::kData);
        EXPECT_EQ(strict.Compare(old), 0) << c.label;
    }
}

TEST(YXMLLoadTests, StrictLoadReplacesTheContentsOfAnItemInPlace) {
    YXMLItem state;
    BuildState(state);
    const Bytes saved = Save(state, true);
    YXMLItem outer;
    outer.SetName(YString("outer"));
    // The slot is part of a larger tree and the reference to it must stay valid. A strict load may
    // therefore exchange what the item holds, but not the item itself or its place under outer.
    YXMLItem& slot = outer.AddSubItem(YString("slot"));
    BuildOld(slot);
    YMemoryStream stream(const_cast<uint8_t*>(saved.data()), int64_t(saved.size()));
    YXMLDocument::LoadStrict(slot, stream);
    EXPECT_EQ(slot.Compare(state), 0);
    EXPECT_EQ(slot.GetParent(), &outer);
    EXPECT_EQ(outer.GetSubItemCount(), 1);
    // The new subitems must name slot as their parent, whatever item they were built under while
    // loading.
    EXPECT_EQ(slot.GetFirstSubItem()->GetParent(), &slot);
}

TEST_F(YXMLLoadFileTests, SavedFilesLoadBackInEveryForm) {
    YXMLItem state;
    BuildState(state);
    const std::string path = PathOf("state.bin");
    struct Case {
        bool disableYBX, compress, text;
        std::string start;
    };
    // The last row has YBX enabled and still expects XML text, because SaveToTextFile does not
    // follow that setting. All rows write to the same path, so from the second on each save also
    // replaces an existing file.
    for (const Case& c : {Case{false, false, false, std::string("\0YBX", 4)},
                          Case{false, true, false, "\x78\xDA"}, Case{true, false, false, kProlog},
                          Case{true, true, false, "\x78\xDA"}, Case{false, false, true, kProlog}}) {
        DisableYBXScope scope(c.disableYBX);
        if (c.text)
            YXMLDocument::SaveToTextFile(state, YString::FromUtf8(path.c_str()), c.compress);
        else
            YXMLDocument::SaveToFile(state, YString::FromUtf8(path.c_str()), c.compress);
        EXPECT_EQ(Start(ReadFile("state.bin"), c.start.size()), c.start);
        EXPECT_EQ(Listing(), std::vector<std::string>{"state.bin"});
        YXMLItem loaded, strict;
        YXMLDocument::LoadFile(loaded, YString::FromUtf8(path.c_str()));
        YXMLDocument::LoadFileStrict(strict, YString::FromUtf8(path.c_str()));
        EXPECT_EQ(loaded.Compare(state), 0);
        EXPECT_EQ(strict.Compare(state), 0);
    }
}

// The '$' file: the clipboard's line and CR LF, replacing the file whole.
TEST_F(YXMLLoadFileTests, ADollarFileHoldsOneLineAndLoadsBack) {
    YXMLItem state;
    BuildState(state);
    const YString path = YString::FromUtf8(PathOf("state.settings").c_str());
    // Puts a file of another form in place first, so that the next save has something to replace.
    // The exact comparison below would show any bytes left over from it.
    YXMLDocument::SaveToFile(state, path, false);
    YXMLDocument::SaveToBase64File(state, path);
    const Bytes saved = ReadFile("state.settings");
    const std::string line = YXMLDocument::SaveToBase64Text(state).ToUtf8() + "\r\n";
    EXPECT_EQ(std::string(saved.begin(), saved.end()), line);
    EXPECT_EQ(Listing(), std::vector<std::string>{"state.settings"});
    YXMLItem loaded;
    YXMLDocument::LoadFileStrict(loaded, path);
    EXPECT_EQ(loaded.Compare(state), 0);
}

TEST_F(YXMLLoadFileTests, AFailedSaveKeepsTheOldFile) {
    YXMLItem state;
    BuildState(state);
    const YString path = YString::FromUtf8(PathOf("state.bin").c_str());
    YXMLDocument::SaveToFile(state, path, true);
    // Taken after a good save, as the measure for the failing ones: the file must keep these exact
    // bytes.
    const Bytes before = ReadFile("state.bin");

    // The compact layout of compressed XML text refuses an element without a name.
    YXMLItem broken;
    broken.SetName(YString("root"));
    broken.AddSubItem(YString());
    // Needed for SaveToFile to reach the XML text writer that refuses the name. It lasts to the
    // end of the test, so the saves below run with YBX disabled too.
    DisableYBXScope scope(true);
    ExpectThrows([&] { YXMLDocument::SaveToFile(broken, path, true); }, "XML entity cannot have empty name.",
                 0);
    ExpectThrows([&] { YXMLDocument::SaveToTextFile(broken, path, true); },
                 "XML entity cannot have empty name.", 0);
    EXPECT_EQ(ReadFile("state.bin"), before);
    // The writer fails part-way, after the root was accepted. Neither a partial file nor a
    // temporary one may stay behind.
    EXPECT_EQ(Listing(), std::vector<std::string>{"state.bin"});

    // A folder in the way: the rename fails and the temporary file goes.
    std::filesystem::create_directory(PathOf("folder"));
    // The inner folder makes the obstacle one that is not empty, and its survival shows that the
    // failed save removed nothing from it.
    std::filesystem::create_directory(PathOf("folder/inside"));
    ExpectThrows([&] { YXMLDocument::SaveToFile(state, YString::FromUtf8(PathOf("folder").c_str()), false); },
                 YException::kOpen);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder/inside")));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"folder", "state.bin"}));

    // A missing folder is named rather than "No such file or directory".
    const std::string missing = PathOf("missing/deeper");
    // The exception is caught and kept because its message is only partly fixed: the test looks
    // for the sentence about the folder inside a longer text.
    const YException noFolder = CaughtYException(
        [&] { YXMLDocument::SaveToFile(state, YString::FromUtf8((missing + "/state.bin").c_str()), false); });
    EXPECT_EQ(noFolder.GetCode(), YException::kOpen);
    EXPECT_NE(
        noFolder.GetMessage().ToUtf8().find("Error: \"The folder \"" + missing + "\" does not exist.\""),
        std::string::npos)
        << noFolder.GetMessage().ToUtf8();
    // An empty name is refused with code 0, while a path that cannot be opened gives kOpen.
    ExpectThrows([&] { YXMLDocument::SaveToFile(state, YString(), false); },
                 "Empty filename cannot be created. This is an internal error.", 0);
    ExpectThrows([&] { YXMLDocument::LoadFile(state, YString::FromUtf8(PathOf("absent").c_str())); },
                 YException::kOpen);
}

// The saved bytes of tree in each stored form.
std::vector<std::pair<const char*, Bytes>> EveryForm(const YXMLItem& tree) {
    std::vector<std::pair<const char*, Bytes>> forms;
    for (bool compress : {false, true}) {
        // The YBX form has to be saved before the scope below begins. The scope ends with each
        // pass of the loop, so the second pass starts with the caller's setting again.
        forms.emplace_back(compress ? "compressed YBX" : "YBX", Save(tree, compress));
        DisableYBXScope scope(true);
        forms.emplace_back(compress ? "compressed XML text" : "XML text", Save(tree, compress));
    }
    forms.emplace_back("dollar line", FromText(YXMLDocument::SaveToBase64Text(tree).ToUtf8()));
    return forms;
}

TEST(YXMLLoadTests, ATreeBeyondTheLoadLimitsIsRefusedInEveryForm) {
    // 1 + 40 * 3 nodes; 130 attributes in one tag; one value of 3000 characters.
    YXMLItem wide, flood, talkative;
    // That makes 121 nodes, one more than the refusing limit of 120 and within the accepting 125.
    // The second tree has 1 + 130 = 131 nodes, between 120 and 135, almost all of them in a single
    // tag, so attributes must count as elements do.
    wide.SetName(YString("wide"));
    for (int32_t i = 0; i < 40; ++i) {
        YXMLItem& item = wide.AddSubItem(YString("item"));
        YVariant value;
        value.SetInt(i);
        item.SetAttribute(Key("a"), value);
        item.SetAttribute(Key("b"), value);
    }
    flood.SetName(YString("flood"));
    for (int32_t i = 0; i < 130; ++i) {
        YVariant value;
        value.SetInt(i);
        flood.SetAttribute(Key(("a" + std::to_string(i)).c_str()), value);
    }
    talkative.SetName(YString("talkative"));
    std::string words;
    for (int32_t i = 0; i < 600; ++i) words += "word ";
    // 600 times five characters are 3000; taking 2999 drops the last blank, so the text ends in a
    // letter. It lies between the limits of 2000 and 4000.
    talkative.Value().SetText(YString::FromUtf8(words.substr(0, 2999)));
    struct Case {
        const char* label;
        const YXMLItem& tree;
        // The first number limits elements and attributes together, the second the characters of
        // text. Each row keeps the limit it doesn't test wide enough for its tree.
        YXMLLoadLimits refusing, accepting;
        const char* message;
    };
    const Case cases[] = {
        {"elements",
         wide,
         {120, 1 << 20},
         {125, 1 << 20},
         "The document holds more than 120 elements and attributes."},
        {"attributes",
         flood,
         {120, 1 << 20},
         {135, 1 << 20},
         "The document holds more than 120 elements and attributes."},
        {"text",
         talkative,
         {100, 2000},
         {100, 4000},
         "The document holds more than 2000 characters of text."},
    };
    for (const Case& c : cases) {
        // The forms are saved before a limits scope is opened, so the scopes below apply to the
        // loads.
        for (const auto& [form, bytes] : EveryForm(c.tree)) {
            SCOPED_TRACE(std::string(c.label) + ", " + form);
            {
                YXMLLoadLimitsScope scope(c.refusing);
                YXMLItem strict, old;
                BuildOld(strict);
                BuildOld(old);
                // The error names the limit instead of the general message about an incomplete
                // tree, so a caller can tell a document that is too large from a damaged one.
                ExpectThrows([&] { Load(strict, bytes, true); }, c.message, YException::kData);
                EXPECT_EQ(strict.Compare(old), 0);
                YXMLItem lenient;
                BuildOld(lenient);
                // A limit is no damage to be tolerated: the lenient load throws as well, and it
                // leaves the item empty rather than with the part it had built.
                ExpectThrows([&] { Load(lenient, bytes, false); }, c.message, YException::kData);
                EXPECT_TRUE(lenient.GetName().IsEmpty());
                EXPECT_EQ(lenient.GetSubItemCount(), 0);
                EXPECT_EQ(lenient.GetAttributeCount(), 0);
            }
            YXMLLoadLimitsScope scope(c.accepting);
            YXMLItem loaded;
            Load(loaded, bytes, true);
            EXPECT_EQ(loaded.Compare(c.tree), 0);
        }
    }
}

// Endless zero bytes, as the zero device behind a file's name gives them
// (here ending after 256 MiB).
class ZeroStream final : public YStream {
public:
    static constexpr int64_t kEnd = int64_t(256) << 20;
    int64_t Read(void* buffer, int64_t size) override {
        // Seek keeps position between 0 and kEnd, so the difference is never negative and the
        // count drops to 0 exactly at the end.
        const int64_t count = std::min(size, kEnd - position);
        if (count <= 0) return 0;
        std::memset(buffer, 0, size_t(count));
        position += count;
        read += count;
        return count;
    }
    int64_t Seek(int64_t offset, int32_t origin) override {
        // Origin 0 counts from the start, 1 from the current position and anything else from the
        // end. The clamp keeps a seek past either end inside the stream.
        position = std::clamp(origin == 0   ? offset
                              : origin == 1 ? position + offset
                                            : kEnd + offset,
                              int64_t(0), kEnd);
        return position;
    }
    int64_t GetPosition() override { return position; }
    int64_t GetSize() override { return kEnd; }
    bool IsEnd() override { return position >= kEnd; }
    // position moves back with a seek, read does not: it adds up the bytes of all attempts, so
    // starting over after a failed one costs as well.
    int64_t position = 0, read = 0;
};

// Zero bytes end lines and build nothing, so no other count sees them:
// they count as text, and an input of nothing else is refused having read
// little more than the limit.
TEST(YXMLLoadTests, ZeroBytesCountAgainstTheTextLimit) {
    const YXMLLoadLimitsScope scope({100, 1 << 20});
    struct Case {
        const char* form;
        void (*load)(YXMLItem&, YStream&);
    };
    for (const Case& c :
         {Case{"lenient", [](YXMLItem&item, YStream&s) { YXMLDocument::Load(item, s); }},
          Case{"strict", [](YXMLItem&item, YStream&s) { YXMLDocument::LoadStrict(item, s); }},
          Case{"text", [](YXMLItem&item, YStream&s) { YXMLDocument::ReadXMLText(item, s); }}}) {
        ZeroStream zeros;
        YXMLItem item;
        ExpectThrows([&] { c.load(item, zeros); }, "The document holds more than 1048576 characters of text.",
                     YException::kData);
        // 4 MiB is four times the text limit and a small part of the 256 MiB on offer. The margin
        // leaves room for buffering and for more than one attempt, but not for reading to the end.
        EXPECT_LT(zeros.read, int64_t(4) << 20) << c.form;
    }
}

TEST(YXMLLoadTests, TheLimitsOfADocumentKindHoldWithinTheThreadsLimits) {
    // 1 + 40 * 2 nodes.
    YXMLItem wide(YString("wide"));
    for (int32_t i = 0; i < 40; ++i) {
        YVariant value;
        value.SetInt(i);
        wide.AddSubItem(YString("item")).SetAttribute(Key("a"), value);
    }
    for (const auto& [form, bytes] : EveryForm(wide)) {
        SCOPED_TRACE(form);
        // Opens a new stream for every call, so a refused load leaves no position behind for the
        // next. The comparison is reached only when the load doesn't throw.
        const auto load = [&](bool strict, const YXMLLoadLimits& limits) {
            YMemoryStream input(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
            YXMLItem item;
            if (strict)
                YXMLDocument::LoadStrict(item, input, limits);
            else
                YXMLDocument::Load(item, input, limits);
            EXPECT_EQ(item.Compare(wide), 0);
        };
        for (bool strict : {true, false}) {
            ExpectThrows(
                [&] {
                    // The tree has 81 nodes: 70 refuses it and 90 lets it through. The thread's
                    // own limits are still the wide defaults here.
                    load(strict, {70, 1 << 20});
                },
                "The document holds more than 70 elements and attributes.", YException::kData);
            load(strict, {90, 1 << 20});
            // A tighter limit of the thread's still holds.
            YXMLLoadLimitsScope scope({60, 1 << 20});
            ExpectThrows(
                [&] {
                    load(strict, {90, 1 << 20});
                },
                "The document holds more than 60 elements and attributes.", YException::kData);
        }
    }
}

TEST(YXMLLoadTests, LoadLimitsScopesNestOnTheirThread) {
    // The defaults hold while no scope is open: two million nodes and 256 MiB, that is 268435456,
    // of text.
    EXPECT_EQ(YXMLLoadLimitsScope::Current().nodes, 2000000);
    EXPECT_EQ(YXMLLoadLimitsScope::Current().text, int64_t(256) << 20);
    {
        YXMLLoadLimitsScope outer({10, 20});
        {
            YXMLLoadLimitsScope inner({30, 40});
            // An inner scope replaces the outer one even where it is wider, 30 against 10. That
            // differs from limits passed to a load, which can only tighten those of the thread.
            EXPECT_EQ(YXMLLoadLimitsScope::Current().nodes, 30);
        }
        // Leaving the inner scope brings back the outer values, not the defaults.
        EXPECT_EQ(YXMLLoadLimitsScope::Current().text, 20);
    }
    EXPECT_EQ(YXMLLoadLimitsScope::Current().nodes, 2000000);
}

// Memory bytes whose reads throw std::bad_alloc from failAt on, as a heap
// that refuses part-way through a load would.
class RefusingStream final : public YMemoryStream {
public:
    RefusingStream(const Bytes& bytes, int64_t failAt)
        : YMemoryStream(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size())), failAt(failAt) {}
    int64_t Read(void* buffer, int64_t size) override {
        // The check uses the size asked for, not the bytes left, and comes before any byte is
        // delivered. With failAt at 100, a request for 64 bytes at position 50 throws, since 114
        // is past 100.
        if (GetPosition() + size > failAt) throw std::bad_alloc();
        return YMemoryStream::Read(buffer, size);
    }
    int32_t ReadLine(char* buffer, int32_t capacity) override {
        // ReadLine is covered too, by its full capacity, so a load that reads a line first cannot
        // slip past failAt.
        if (GetPosition() + capacity > failAt) throw std::bad_alloc();
        return YMemoryStream::ReadLine(buffer, capacity);
    }

private:
    int64_t failAt;
};

TEST(YXMLLoadTests, AnotherExceptionInsideALoadFailsAsDamagedDataDoes) {
    YXMLItem state;
    BuildState(state);
    for (const auto& [form, bytes] : EveryForm(state)) {
        // The four points are the very first read, the middle of the four bytes that start YBX,
        // halfway through, and the last byte, where a load has nearly all it needs.
        for (int64_t failAt :
             {int64_t(0), int64_t(3), int64_t(bytes.size() / 2), int64_t(bytes.size()) - 1}) {
            const std::string label = std::string(form) + " at " + std::to_string(failAt);
            SCOPED_TRACE(label);
            YXMLItem strict, old;
            BuildOld(strict);
            BuildOld(old);
            RefusingStream strictInput(bytes, failAt);
            // The std::bad_alloc must reach the caller as a YException with the code and message
            // of damaged data, and the old tree must stay whole.
            ExpectThrows([&] { YXMLDocument::LoadStrict(strict, strictInput); },
                         "No complete XML tree could be read from the stream.", YException::kData);
            EXPECT_EQ(strict.Compare(old), 0);
            struct Entry {
                const char* name;
                void (*load)(YXMLItem&, YStream&);
            };
            // Every reader gets every form, also those it isn't meant for, such as LoadYBX with
            // XML text. So the outcome isn't fixed here: returning normally and throwing
            // YException both pass.
            for (const Entry& entry :
                 {Entry{"Load", [](YXMLItem&item, YStream&input) { YXMLDocument::Load(item, input); }},
                  Entry{"LoadYBX", &YXMLDocument::LoadYBX}, Entry{"LoadXMLText", &YXMLDocument::LoadXMLText},
                  Entry{"ReadYBX", &YXMLDocument::ReadYBX},
                  Entry{"ReadXMLText", &YXMLDocument::ReadXMLText}}) {
                RefusingStream input(bytes, failAt);
                YXMLItem item;
                try {
                    entry.load(item, input);
                } catch (const YException&) {
                    // Damaged data, as such a reader reports it.
                } catch (...) {
                    // Catching everything keeps the loops going, so one run reports each reader
                    // and failAt that lets a foreign exception through.
                    ADD_FAILURE() << label << " " << entry.name << ": an exception other than YException";
                }
            }
        }
    }
}

} // namespace YXMLLoadTestsDetail
