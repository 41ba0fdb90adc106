/*
 * Checks the values that choose one entry from a fixed list of names. The tests follow such a
 * value through its life: attributes become an index, the index becomes a position from 0 to 1 and
 * back, typed texts and steps move it, and storing writes its name. MakeNamed supplies the value
 * in each of them. The last test goes below the values to the YEnumeration lists, whose counts and
 * fallbacks explain the numbers expected above it.
 */
#include "gui/description/YNamedValue.h"

#include <gtest/gtest.h>

#include <cctype>
#include <limits>
#include <string>
#include <vector>

#include "gui/description/YEnumeration.h"
#include "testing/YDescriptionTestSupport.h"

namespace {

// Returns null when the type is not a named one; the caller then owns nothing and the value is
// freed here.
std::unique_ptr<YNamedValue> MakeNamed(const char* type, YAttributes attributes = {}) {
    std::unique_ptr<YValueBase> value = MakeValue(type, attributes);
    auto* named = dynamic_cast<YNamedValue*>(value.get());
    if (!named) return nullptr;
    // Ownership is given up only once the cast has succeeded, so neither path leaks the value or
    // frees it twice.
    value.release();
    return std::unique_ptr<YNamedValue>(named);
}

std::string Text(const YLabelRef& label) {
    return label.GetText().ToUtf8();
}

TEST(YNamedValueTests, LoadingLooksNamesUpAndFallsBackSilently) {
    struct Case {
        const char* type;
        YAttributes attributes;
        // An unknown name gives the list's own fallback, not the element's default: "Middle" with
        // the default "Right" gives index 1 and default index 2.
        int32_t index, defaultIndex;
        const char* text;
    };
    // A value given alone also becomes the default ("IBEAM" gives 3 and 3), and a default given
    // alone also becomes the value ("high" gives 4 and 4). With neither, the value starts at 0
    // while the default is the list's fallback, so an untouched "stdcolor" is 0 against 1 and does
    // not count as default.
    const Case cases[] = {
        {"stdcursor", {{"value", "IBEAM"}}, 3, 3, "ibeam"},
        {"stdicon", {{"default", "bypass"}, {"value", "nothing"}}, 0, 132, "left"},
        {"stdcolor", {{"value", ""}}, 1, 1, "shape"},
        {"stdcolor", {{"value", "text"}}, 0, 0, "text"},
        {"stdcolor", {{"value", "purple"}}, 1, 1, "shape"},
        {"stdcolor", {}, 0, 1, "text"},
        // Numbers are names like any other text, never indexes.
        {"stdfont", {{"value", "3"}}, 0, 0, "normal"},
        {"captiontype", {{"value", "LARGE"}}, 3, 3, "large"},
        {"horizontalobjectlayout", {{"default", "Right"}, {"value", "Middle"}}, 1, 2, "Center"},
        {"controltype", {}, 0, 2, "empty"},
        {"language", {}, 0, 31, "Default"},
        {"language", {{"value", "german"}}, 42, 42, "German"},
        {"language", {{"value", "Klingon"}}, 31, 31, "English"},
        {"country", {{"value", "Atlantis"}}, 0, 0, "Default"},
        {"country", {{"value", "vietnam"}}, 232, 232, "VietNam"},
        {"country", {{"value", "Viet Nam"}}, 0, 0, "Default"},
        {"threadpriority", {{"default", "high"}}, 4, 4, "High"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<YNamedValue> value = MakeNamed(c.type, c.attributes);
        ASSERT_NE(value, nullptr) << c.type;
        EXPECT_EQ(value->GetIndex(), c.index) << c.type << " " << c.text;
        EXPECT_EQ(value->GetDefaultIndex(), c.defaultIndex) << c.type << " " << c.text;
        EXPECT_EQ(value->GetText().ToUtf8(), c.text) << c.type;
        EXPECT_EQ(value->IsDefault(), c.index == c.defaultIndex) << c.type << " " << c.text;
        EXPECT_EQ(Text(value->GetLabel()), c.text) << c.type;
    }
    std::unique_ptr<YNamedValue> named = MakeNamed("stdcursor", {{"id", "Cursor"}});
    EXPECT_EQ(YString(named->GetId()).ToUtf8(), "Cursor");
    // Without an id attribute the value calls itself "value".
    EXPECT_EQ(YString(MakeNamed("stdcursor")->GetId()).ToUtf8(), "value");
}

TEST(YNamedValueTests, PositionsMapToItemsWithHalvesToEven) {
    struct Case {
        const char* type;
        double step;        // 1 / (N - 1)
        const char* middle; // the item at position 0.5
        const char* last;   // the item SetNormalized (1) selects
    };
    // The middle item is rint(0.5 * (N - 1)), and a tie goes to the even index. The 8 fonts give
    // 3.5 and so item 4, "large1"; the 142 languages give 70.5 and so item 70, "Latin".
    const Case cases[] = {
        {"horizontalobjectlayout", 0.5, "Center", "Right"},
        {"verticalobjectlayout", 0.5, "Center", "Bottom"},
        {"threadpriority", 1.0 / 6, "Normal", "Critical"},
        {"controltype", 1.0 / 24, "vtracker", "menubar"},
        {"captiontype", 1.0 / 3, "normal", "large"},
        {"modalvalue", 0.25, "cancel", "no"},
        {"checkboxstate", 0.5, "on", "grayed"},
        {"stdfont", 1.0 / 7, "large1", "large4"},
        {"language", 1.0 / 141, "Latin", "Nynorsk"},
        {"country", 1.0 / 240, "Lesotho", "Zimbabwe"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<YNamedValue> value = MakeNamed(c.type);
        // Item 1 lies exactly one step from 0, so its position is the step size.
        ASSERT_TRUE(value->SelectStep(1));
        EXPECT_DOUBLE_EQ(value->GetNormalized(), c.step) << c.type;
        EXPECT_EQ(value->NormalizedToDisplayText(0.5).ToUtf8(), c.middle) << c.type;
        EXPECT_EQ(Text(value->NormalizedToLabel(0.5)), c.middle) << c.type;
        EXPECT_TRUE(value->SetNormalized(1.0));
        EXPECT_EQ(value->GetText().ToUtf8(), c.last) << c.type;
        value->SetNormalized(0.0);
        EXPECT_EQ(value->GetIndex(), 0) << c.type;
        // Every item's own position selects it again.
        for (int32_t i = 0; i < value->GetStepCount(); ++i) {
            value->SelectStep(i);
            const double x = value->GetNormalized();
            // Moves away first, so that SetNormalized has to find item i again and cannot pass on
            // the old index. Rounding to the nearest item also absorbs the small error of i / (N -
            // 1) in floating point.
            value->SelectStep(0);
            value->SetNormalized(x);
            ASSERT_EQ(value->GetIndex(), i) << c.type;
        }
    }
    std::unique_ptr<YNamedValue> placement = MakeNamed("horizontalobjectlayout");
    EXPECT_EQ(placement->NormalizedToDisplayText(1.0 / 3).ToUtf8(), "Left");  // rint(0.5) = 0
    EXPECT_EQ(placement->NormalizedToDisplayText(2.0 / 3).ToUtf8(), "Right"); // rint(1.5) = 2
    // Positions outside 0 to 1 are held to the nearer end.
    EXPECT_EQ(placement->NormalizedToDisplayText(-0.7).ToUtf8(), "Left");
    EXPECT_EQ(placement->NormalizedToDisplayText(7.0).ToUtf8(), "Right");

    // English is item 31 of 142, and the divisor is the last index, 141, not the count.
    EXPECT_DOUBLE_EQ(MakeNamed("language", {{"value", "English"}})->GetNormalized(), 31.0 / 141);
    EXPECT_DOUBLE_EQ(MakeNamed("stdfont", {{"value", "large2"}})->GetNormalized(), 5.0 / 7);
    EXPECT_DOUBLE_EQ(MakeNamed("threadpriority", {{"value", "High"}})->GetNormalized(), 4.0 / 6);
}

TEST(YNamedValueTests, TypedTextsGiveTheirPositionsOrTheFallback) {
    struct Case {
        const char* type;
        const char* text;
        double position;
    };
    // A text that names nothing gives the fallback's position and no error: "mauve" leads to item
    // 1 of 5 colours, 1 / 4 = 0.25, and an empty language to English at 31 / 141.
    for (const Case& c : {Case{"modalvalue", "cancel", 0.5}, Case{"stdcursor", "hollow", 13.0 / 15},
                          Case{"country", "Zimbabwe", 1.0}, Case{"country", "nowhere", 0.0},
                          Case{"language", "", 31.0 / 141}, Case{"stdcolor", "mauve", 0.25}}) {
        std::unique_ptr<YNamedValue> value = MakeNamed(c.type);
        EXPECT_DOUBLE_EQ(value->DisplayTextToNormalized(YString::ConstructAnsi(c.text)), c.position)
            << c.type << " " << c.text;
    }
    std::unique_ptr<YNamedValue> modal = MakeNamed("modalvalue");
    // The way back: "cancel" gives 0.5, and 0.5 * 4 = 2 is its index among the five names.
    modal->SetNormalized(modal->DisplayTextToNormalized(YString("cancel")));
    EXPECT_EQ(modal->GetIndex(), 2);

    std::unique_ptr<YNamedValue> state = MakeNamed("checkboxstate", {{"value", "on"}});
    // Empty text selects the fallback, item 0. The result is true because the value moved from
    // "on" to "off".
    EXPECT_TRUE(state->ParseDisplayText(YString()));
    EXPECT_EQ(state->GetText().ToUtf8(), "off");
    EXPECT_TRUE(state->ParseDisplayText(YString("Grayed")));
    EXPECT_EQ(state->GetIndex(), 2);
    // The text is found, but it names the item already selected, so nothing changes and the result
    // is false.
    EXPECT_FALSE(state->ParseDisplayText(YString("GRAYED")));

    std::unique_ptr<YNamedValue> caption = MakeNamed("captiontype", {{"value", "LARGE"}});
    // "LARGE" was given without a default and so became the default too; there is nothing to
    // reset.
    EXPECT_FALSE(caption->ResetToDefault());
    EXPECT_EQ(caption->GetIndex(), 3);
}

TEST(YNamedValueTests, StepsMoveThroughTheListAndStopAtItsEnds) {
    // StepBy takes four units for one item. From "blue", item 4, the 9 / 4 = 2 items back lead to
    // "red", item 2. Then 3 / 4 would be 0 but is raised to 1, which gives "green", item 3.
    std::unique_ptr<YNamedValue> color = MakeNamed("stdcolor", {{"value", "blue"}});
    EXPECT_TRUE(color->StepBy(-9)); // two items: 9 / 4
    EXPECT_EQ(color->GetText().ToUtf8(), "red");
    EXPECT_TRUE(color->StepBy(3)); // at least one item
    EXPECT_EQ(color->GetText().ToUtf8(), "green");
    // The minimum of one item does not hold for 0, which leaves the value where it is.
    EXPECT_FALSE(color->StepBy(0));
    // The smallest int32_t has no positive counterpart in 32 bits, so the step must be worked out
    // without plain negation. The value stops at item 0.
    EXPECT_TRUE(color->StepBy(std::numeric_limits<int32_t>::min()));
    EXPECT_EQ(color->GetIndex(), 0);

    std::unique_ptr<YNamedValue> icon = MakeNamed("stdicon");
    // 200 is past the end of the 138 icons, so the value stops at the last index, 137.
    EXPECT_TRUE(icon->Increment(200, 5));
    EXPECT_EQ(icon->GetIndex(), 137);
    EXPECT_EQ(icon->GetText().ToUtf8(), "stepsequencer");
    EXPECT_TRUE(icon->Increment(std::numeric_limits<int32_t>::min(), 0));
    EXPECT_EQ(icon->GetIndex(), 0);

    struct Labels {
        const char* type;
        std::vector<std::string> names;
    };
    // Step labels follow the order of the list, so each label's place is the index that selects
    // it.
    for (const Labels& l : {Labels{"stdbitmap", {"yes", "no", "notice", "question", "exclamation"}},
                            Labels{"modalvalue", {"none", "ok", "cancel", "yes", "no"}}}) {
        std::unique_ptr<YNamedValue> value = MakeNamed(l.type);
        ASSERT_EQ(value->GetStepCount(), int32_t(l.names.size())) << l.type;
        for (size_t i = 0; i < l.names.size(); ++i)
            EXPECT_EQ(Text(value->GetStepLabel(int32_t(i))), l.names[i]);
    }
}

TEST(YNamedValueTests, IndexesFromOutsideTheListAreHeldToIt) {
    std::unique_ptr<YNamedValue> bitmap = MakeNamed("stdbitmap");
    // Step indexes past either end select the nearer end and never read past the names.
    EXPECT_TRUE(bitmap->SelectStep(99));
    EXPECT_EQ(bitmap->GetIndex(), 4);
    EXPECT_TRUE(bitmap->SelectStep(-3));
    EXPECT_EQ(bitmap->GetIndex(), 0);
    // 5 is the first index past the five names. Unlike SelectStep, GetStepLabel does not move to
    // the nearer end but gives an empty label.
    for (int32_t index : {-1, 5, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()})
        EXPECT_EQ(Text(bitmap->GetStepLabel(index)), "") << index;

    // The two cursor kinds without a name have no text, and no text selects them.
    std::unique_ptr<YNamedValue> cursor = MakeNamed("stdcursor");
    // The count includes the two nameless entries, 14 and 15, which is why cursor positions are
    // fifteenths.
    EXPECT_EQ(cursor->GetStepCount(), 16);
    // A nameless entry can still be selected by its index.
    EXPECT_TRUE(cursor->SelectStep(15));
    EXPECT_EQ(cursor->GetText().ToUtf8(), "");
    EXPECT_EQ(Text(cursor->GetStepLabel(15)), "");
    EXPECT_EQ(Text(cursor->GetStepLabel(14)), "");
    // Empty text does not match the empty name of entry 15 or 14; it takes the fallback, item 0,
    // and so changes the value.
    EXPECT_TRUE(cursor->ParseDisplayText(YString("")));
    EXPECT_EQ(cursor->GetIndex(), 0);
}

TEST(YNamedValueTests, StoringWritesTheNameUnlessAtTheDefault) {
    // With a default and no value, the icon starts at "help" and so stands at its default.
    std::unique_ptr<YNamedValue> icon = MakeNamed("stdicon", {{"id", "Icon"}, {"default", "help"}});
    YXMLItem atDefault(YString("settings"));
    // The last argument gives the direction: true writes the value to the item, false reads it
    // from there.
    StoreValue(*icon, atDefault, true);
    EXPECT_EQ(atDefault.GetAttributeCount(), 0);

    icon->ParseDisplayText(YString("save"));
    YXMLItem saved(YString("settings"));
    StoreValue(*icon, saved, true);
    EXPECT_EQ(AttributeText(saved, "Icon"), "save");

    // A second value, still at "help", shows that the name alone carries the choice over: "save"
    // is read back as index 36.
    std::unique_ptr<YNamedValue> read = MakeNamed("stdicon", {{"id", "Icon"}, {"default", "help"}});
    StoreValue(*read, saved, false);
    EXPECT_EQ(read->GetIndex(), 36);
    YXMLItem empty(YString("settings"));
    // When the attribute is absent, reading goes back to the default, "help" at 30, and does not
    // keep the 36 from before. This is what makes it possible to write nothing for a value at its
    // default.
    StoreValue(*read, empty, false);
    EXPECT_EQ(read->GetIndex(), 30);
}

TEST(YNamedValueTests, EveryListFindsEachOfItsNamesInAnyCase) {
    using namespace YEnumerations;
    struct List {
        const YEnumeration& names;
        // The fallback is the index that Lookup gives for a text not in the list.
        int32_t count, fallback;
    };
    for (const List& l :
         {List{StandardIcons(), 138, 0}, List{StandardBitmaps(), 5, 0}, List{StandardCursors(), 16, 0},
          List{StandardFonts(), 8, 0}, List{StandardColors(), 5, 1}, List{HorizontalObjectLayouts(), 3, 1},
          List{VerticalObjectLayouts(), 3, 1}, List{Languages(), 142, 31}, List{Countries(), 241, 0},
          List{ThreadPriorities(), 7, 3}, List{ControlTypes(), 25, 2}, List{CaptionTypes(), 4, 0},
          List{ModalValues(), 5, 0}, List{CheckBoxStates(), 3, 0}}) {
        ASSERT_EQ(l.names.GetCount(), l.count);
        EXPECT_EQ(l.names.GetFallback(), l.fallback) << l.count;
        for (int32_t i = 0; i < l.count; ++i) {
            const std::string name = l.names.GetName(i);
            // The nameless cursors have no text to search for.
            if (name.empty()) continue;
            std::string upper = name;
            // The cast is needed because toupper is undefined for a negative char.
            for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
            // Expecting exactly i also proves that no two names in a list are equal when case is
            // ignored; otherwise one of the pair would give the other's index.
            EXPECT_EQ(l.names.Find(YString::ConstructAnsi(name.c_str())), i) << name;
            EXPECT_EQ(l.names.Find(YString::ConstructAnsi(upper.c_str())), i) << upper;
        }
        EXPECT_EQ(l.names.Lookup(YString()), l.fallback);
        EXPECT_EQ(l.names.Lookup(YString("no such name")), l.fallback);
    }
    // The lists that share names keep their own indexes.
    EXPECT_EQ(Languages().Find(YString("Fiji")), 35);
    EXPECT_EQ(Countries().Find(YString("Fiji")), 72);
    EXPECT_EQ(Languages().Find(YString("Tonga")), 123);
    EXPECT_EQ(Countries().Find(YString("Tonga")), 214);
    EXPECT_EQ(Languages().Find(YString("Nauru")), 83);
    EXPECT_EQ(Countries().Find(YString("Nauru")), 149);
    EXPECT_EQ(Languages().GetName(1), std::string("C"));
    // "Zulu" is followed by "Nynorsk" at 141, so the list is not fully alphabetical and a search
    // must not assume that it is.
    EXPECT_EQ(Languages().GetName(140), std::string("Zulu"));
    EXPECT_EQ(Countries().GetName(0), std::string("Default"));
}

} // namespace
