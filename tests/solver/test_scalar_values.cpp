/*
 * Checks a container of doubles that is no larger than one pointer, so its count has to be kept
 * outside the object. The tests follow it from the empty state, where the pointer is null, through
 * filling, resizing and indexing to copies and moves. Comparing data() before and after a step
 * shows whether storage was reused, replaced or handed over.
 */
#include "solver/ScalarValues.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

std::vector<double> values(const RScalarValues& a) {
    return {a.begin(), a.end()};
}

TEST(ScalarValues, EmptyHoldsNothing) {
    RScalarValues a;
    EXPECT_EQ(sizeof(a), sizeof(void*));
    EXPECT_EQ(a.size(), 0u);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.begin(), a.end());
    // Setting zero values must not allocate, so the pointer stays null.
    a.setValues(0, 1.0);
    EXPECT_EQ(a.data(), nullptr);
    RScalarValues b = a;
    EXPECT_EQ(b.data(), nullptr);
}

TEST(ScalarValues, SetCopyResizeAndIndex) {
    RScalarValues a;
    a.setValues(3, 2.5);
    EXPECT_EQ(values(a), (std::vector<double>{2.5, 2.5, 2.5}));
    a[1] = -1.0;
    const double* storage = a.data();
    const std::vector<double> same{7.0, 8.0, 9.0};
    a.copyValues(same.begin(), same.end()); // same count: in place
    EXPECT_EQ(a.data(), storage);
    EXPECT_EQ(values(a), same);
    a.resize(5); // the leading values stay, the new ones are 0
    EXPECT_EQ(values(a), (std::vector<double>{7.0, 8.0, 9.0, 0.0, 0.0}));
    a.resize(2);
    EXPECT_EQ(values(a), (std::vector<double>{7.0, 8.0}));
    a = {4.0};
    EXPECT_EQ(values(a), (std::vector<double>{4.0}));
    // Shrinking to nothing gives the storage up and returns to the null state.
    a.resize(0);
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.data(), nullptr);
}

TEST(ScalarValues, CopiesAreIndependentAndMovesTakeTheValues) {
    RScalarValues a;
    a = {1.0, 2.0};
    RScalarValues b = a;
    b[0] = 10.0;
    EXPECT_EQ(values(a), (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(values(b), (std::vector<double>{10.0, 2.0}));
    RScalarValues c;
    c = {5.0, 6.0, 7.0};
    c = a; // another count
    EXPECT_EQ(values(c), (std::vector<double>{1.0, 2.0}));
    EXPECT_NE(c.data(), a.data());
    // Assigning to itself must not free the values before they are copied.
    c = c;
    EXPECT_EQ(values(c), (std::vector<double>{1.0, 2.0}));
    const double* storage = b.data();
    RScalarValues d = std::move(b);
    EXPECT_EQ(d.data(), storage);
    EXPECT_EQ(values(d), (std::vector<double>{10.0, 2.0}));
    EXPECT_TRUE(b.empty()); // NOLINT(bugprone-use-after-move)
    // A vector of them grows without losing any.
    std::vector<RScalarValues> many(3);
    many[1] = {3.0};
    // Growing from 3 to 100 relocates the elements, so values lost or freed twice in a move would
    // show here.
    many.resize(100);
    EXPECT_EQ(values(many[1]), (std::vector<double>{3.0}));
    EXPECT_TRUE(many[99].empty());
}

} // namespace
