#include <gtest/gtest.h>

#include <vector>

#include "core/YString.h"
#include "io/xml/YXMLSharedName.h"

using Name = YXMLSharedName<YString>;

// A lender takes references from the count in batches: while it lives the
// count may run ahead of the holders, never behind them, and once it is
// done the count is exact again, whatever ended first.
TEST(YXMLSharedNameTests, LentReferencesKeepTheCountAtOrAboveTheHolders) {
    Name kept;
    std::vector<Name> lent;
    {
        Name::Lender lender;
        lender = Name(YString("Band"));
        for (int i = 0; i < 600; ++i) lent.push_back(lender.Lend());
        EXPECT_GE(lender.Shared().GetReferenceCount(), 601);
        // Most lent references end while the lender still holds its batch.
        lent.resize(5);
        kept = lent[2];
        EXPECT_GE(kept.GetReferenceCount(), 7);
        lender = Name(YString("Other"));
        EXPECT_EQ(kept.GetReferenceCount(), 6);
        EXPECT_EQ(lender.Lend().Get(), YString("Other"));
    }
    EXPECT_EQ(kept.GetReferenceCount(), 6);
    lent.clear();
    EXPECT_EQ(kept.GetReferenceCount(), 1);
    EXPECT_EQ(kept.Get(), YString("Band"));
}

TEST(YXMLSharedNameTests, AnEmptyLenderLendsTheEmptyName) {
    Name::Lender lender;
    const Name name = lender.Lend();
    EXPECT_FALSE(name.HoldsMemory());
    EXPECT_TRUE(name.Get().IsEmpty());
}
