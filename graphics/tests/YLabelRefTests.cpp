/*
 * Checks the copy-on-write label handle: copies of a YLabelRef share one counted content, and a
 * change through one handle first gives it a content of its own while others still share it. The
 * tests make labels from text, formatters, icons and bitmaps, then compare content addresses,
 * reference counts and fields. Expected counts include the handles still in scope, so an extra
 * local copy changes them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YLabelRef.h"
#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "io/xml/YXMLItem.h"

namespace YLabelRefTestsDetail {

// Appends 80 dots, so "caption" gives 87 characters. Each call builds a new text; a test that
// counts text references must keep one result in a variable.
YString LongText(const char* prefix) {
    return YString::ConstructAnsi(prefix).Append(YString(std::u16string(80, u'.')));
}

} // namespace YLabelRefTestsDetail

using namespace YLabelRefTestsDetail;

TEST(YLabelRefTests, MakesContentFromTextAndFlags) {
    try {
        ThrowYException("Could not open the file.", YException::kOpen);
    } catch (const YException& e) {
        // 24 combines the single-line and vertically centred flags; its low two bits, the
        // alignment, are 0. The 25 used further down adds 1 there.
        YLabelRef label(e.GetMessage(), 24);
        const YLabelContent& content = YLabelContent::Of(label);
        EXPECT_EQ(content.GetText(), "Could not open the file.");
        EXPECT_EQ(content.contentFlags & YLabelContent::kText, YLabelContent::kText);
        EXPECT_EQ(content.GetTextFormat(), YLabelContent::kSingleLine | YLabelContent::kVerticallyCentred);
        EXPECT_EQ(content.GetTextFormat() & 3, 0); // left
        EXPECT_EQ(content.fontIndex, -1);
        EXPECT_EQ(label.GetReferenceCount(), 1);
    }

    YFormatter formatter("{0} of {1}");
    formatter.AddInt(3).AddInt(12);
    YLabelRef formatted = YLabelRef::FromFormatter(formatter, 25);
    EXPECT_EQ(formatted.GetText(), "3 of 12");
    EXPECT_EQ(formatted.GetContent().GetTextFormat(), 25);

    YLabelRef empty(nullptr);
    EXPECT_EQ(empty.GetContent().GetTextFormat(), 8);
    EXPECT_EQ(YLabelContent::Of(empty).contentFlags, 0);
    EXPECT_TRUE(empty.GetText().IsEmpty());
}

TEST(YLabelRefTests, CopiesShareUntilOneChanges) {
    YString text = LongText("caption");
    // Held by pointer so that the first handle can be destroyed before its copy; the content must
    // live until its last handle goes.
    auto first = std::make_unique<YLabelRef>(text, 24);
    YLabelRef second(*first);
    EXPECT_EQ(&second.GetContent(), &first->GetContent());
    EXPECT_EQ(second.GetReferenceCount(), 2);

    first.reset();
    EXPECT_EQ(second.GetReferenceCount(), 1);
    EXPECT_EQ(second.GetText(), text);

    YLabelRef third(second);
    // Two handles share the content here, so the setter must split it: the count of 2 becomes 1
    // and 1, and second keeps format 24.
    third.SetTextFormat(8);
    EXPECT_NE(&third.GetContent(), &second.GetContent());
    EXPECT_EQ(second.GetReferenceCount(), 1);
    EXPECT_EQ(third.GetReferenceCount(), 1);
    EXPECT_EQ(second.GetContent().GetTextFormat(), 24);
    EXPECT_EQ(third.GetContent().GetTextFormat(), 8);
    EXPECT_EQ(third.GetText(), text);

    // A change of an unshared content stays in place.
    const YLabelContentInterface* before = &third.GetContent();
    // third is the sole owner now, so the address saved above must not change. The call also drops
    // its reference to text, leaving two: the local variable and second's content.
    third.SetText(YString::Static("other"));
    EXPECT_EQ(&third.GetContent(), before);
    EXPECT_EQ(second.GetText(), text);
    // The text blocks are shared by the copies, not duplicated.
    EXPECT_EQ(text.ReferenceCount(), 2);
}

TEST(YLabelRefTests, AssignmentMovesBetweenBlocks) {
    YLabelRef a(YString::Static("a"), 24), b(YString::Static("b"), 24);
    YLabelRef alias(a);
    // a leaves the block it shared with alias, whose count falls from 2 to 1, and joins b's block,
    // which rises to 2.
    a = b;
    EXPECT_EQ(a.GetText(), "b");
    EXPECT_EQ(b.GetReferenceCount(), 2);
    EXPECT_EQ(alias.GetReferenceCount(), 1);
    EXPECT_EQ(alias.GetText(), "a");

    YLabelRef& self = a;
    // Self-assignment must neither free the block nor count it twice; a and b still make 2.
    a = self;
    EXPECT_EQ(a.GetReferenceCount(), 2);
    a = b; // already sharing: the count stays
    EXPECT_EQ(b.GetReferenceCount(), 2);
    alias = a;
    EXPECT_EQ(b.GetReferenceCount(), 3);
}

TEST(YLabelRefTests, CopyOnWriteKeepsTheTextProviderAndTheCaptionMark) {
    // Must outlive both labels: the provider captures it by reference, and the split copy carries
    // the same provider.
    int number = 42;
    YLabelRef label(YString::Static("stored"), 24);
    YLabelContent::WritableOf(label).textProvider = [&number] { return YString::FromInteger(number); };
    label.GetWritableContent().MarkAsCaption();
    EXPECT_EQ(label.GetText(), "42");
    YLabelRef copy(label);
    // Splits the shared content, so the provider and the caption mark must be carried into the new
    // one.
    copy.SetTextFormat(25);
    EXPECT_EQ(copy.GetText(), "42");
    EXPECT_TRUE(copy.GetContent().IsCaption());
    // The handle's SetText keeps the provider; the content's own drops it.
    copy.SetText(YString::Static("own"));
    EXPECT_EQ(copy.GetText(), "42");
    YLabelContent::WritableOf(copy).SetText(YString::Static("own"));
    EXPECT_EQ(copy.GetText(), "own");
    EXPECT_EQ(label.GetText(), "42");
}

TEST(YLabelRefTests, ReadsTheDescriptionsAttributesIntoItsOwnContent) {
    YLabelRef label(YString::Static("before"), 24);
    // A second handle on the content: reading attributes into label must split it first, or this
    // one would change too.
    YLabelRef shared(label);
    YXMLItem item(YString::Static("label"));
    YVariant text;
    text.SetText(YString::Static("after"));
    item.SetAttribute(YHashedString("text"), text);
    YVariant icon;
    icon.SetText(YString::Static("help"));
    item.SetAttribute(YHashedString("icon"), icon);
    label.ReadAttributes(item, [](const YString& name) { return name == "help" ? 30 : -1; });
    EXPECT_EQ(label.GetText(), "after");
    EXPECT_EQ(YLabelContent::Of(label).image.kind, YLabelImage::kIcon);
    EXPECT_EQ(YLabelContent::Of(label).image.index, 30);
    EXPECT_EQ(shared.GetText(), "before");
}

TEST(YLabelRefTests, SharedHandlesLiveOnSeveralThreads) {
    YLabelRef original(LongText("shared"), 24);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&original, t] {
            for (int i = 0; i < 2000; ++i) {
                YLabelRef copy(original);
                // With t = 0 this hits i = 0, 3, 6 and so on: some copies split off while the
                // others just raise and lower the shared count. The cast wraps, so i = 256 sets
                // format 0.
                if ((i + t) % 3 == 0) copy.SetTextFormat(uint8_t(i));
            }
        });
    // The threads use original by reference, so they must end before the checks; their copies are
    // gone then and the count is back at 1.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(original.GetReferenceCount(), 1);
    EXPECT_EQ(original.GetContent().GetTextFormat(), 24);
}

// The caption and icon constructors: each makes one fresh content with the
// image fields of its kind; a copy changed later leaves the original.
TEST(YLabelRefTests, CaptionAndIconConstructorsFillTheirFields) {
    // An imageKind of -1 marks a row without an image and skips the kind, index and alignment
    // checks, but not the position.
    struct Case {
        const char* name;
        YLabelRef label;
        const char* text;
        uint8_t format;
        uint16_t flags;
        int32_t imageKind, imageIndex, imagePosition;
        uint8_t imageAlignment;
    };
    YBitmap picture(4, 4);
    const YBitmap* bitmap = &picture;
    // The second argument of FromIcon, FromMessageIcon and ForBitmap lands in alignment, with
    // position 1; the last one of FromAnsiWithIcon lands in position, with alignment 0. Later
    // checks pick rows 3 and 4 by index, so keep their order.
    const Case cases[] = {
        {"text", YLabelRef::FromAnsi("Close", 24), "Close", 24, YLabelContent::kText, -1, 0, 1, 0},
        {"icon", YLabelRef::FromIcon(121, 3), "", 8, YLabelContent::kImage, YLabelImage::kIcon, 121, 1, 3},
        {"message icon", YLabelRef::FromMessageIcon(4, 0), "", 8, YLabelContent::kImage,
         YLabelImage::kMessageIcon, 4, 1, 0},
        {"text and icon", YLabelRef::FromAnsiWithIcon("Drives", 44, 3), "Drives", 8,
         YLabelContent::kText | YLabelContent::kImage, YLabelImage::kIcon, 44, 3, 0},
        {"bitmap", YLabelRef::ForBitmap(bitmap, 2), "", 8, YLabelContent::kImage, YLabelImage::kBitmap, 0, 1,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const YLabelContent& content = YLabelContent::Of(c.label);
        EXPECT_EQ(c.label.GetReferenceCount(), 1);
        EXPECT_EQ(content.GetText().ToUtf8(), c.text);
        EXPECT_EQ(content.GetTextFormat(), c.format);
        EXPECT_EQ(content.contentFlags & (YLabelContent::kText | YLabelContent::kImage), c.flags);
        if (c.imageKind >= 0) {
            EXPECT_EQ(content.image.kind, c.imageKind);
            EXPECT_EQ(content.image.index, c.imageIndex);
            EXPECT_EQ(content.image.alignment, c.imageAlignment);
        }
        EXPECT_EQ(content.image.position, c.imagePosition);
    }
    EXPECT_EQ(YLabelContent::Of(cases[4].label).image.source, bitmap);

    YLabelRef shared = cases[3].label;
    EXPECT_EQ(shared.GetReferenceCount(), 2);
    // WritableOf splits the shared content before handing it out, so the table's row keeps
    // position 3.
    YLabelContent::WritableOf(shared).image.position = 1;
    shared.SetText(YString::Static("Favourites"));
    EXPECT_EQ(YLabelContent::Of(cases[3].label).image.position, 3);
    EXPECT_EQ(cases[3].label.GetText().ToUtf8(), "Drives");
    EXPECT_EQ(cases[3].label.GetReferenceCount(), 1);
}
