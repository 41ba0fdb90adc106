#include <gtest/gtest.h>

#include <vector>

#include "core/YKeptForReuse.h"

TEST(YKeptForReuseTests, TheKeptObjectGoesToOneLeaseAtATime) {
    YKeptForReuse<std::vector<int>> kept;
    {
        YKeptForReuse<std::vector<int>>::Lease first(kept);
        first->push_back(1);
        // Lent already: a nested user works with an object of its own.
        YKeptForReuse<std::vector<int>>::Lease nested(kept);
        EXPECT_TRUE(nested->empty());
        nested->push_back(2);
    }
    // The kept object comes back with what its last user left in it; the
    // nested user's own object is gone.
    YKeptForReuse<std::vector<int>>::Lease again(kept);
    EXPECT_EQ(*again, std::vector<int>{1});
}
