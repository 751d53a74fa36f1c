/*
 * Pins the memory layout of the array types by writing through 1-based indices, 0-based for lags,
 * and reading the raw storage.
 */
#include "util/matrix.h"

#include <gtest/gtest.h>

TEST(Matrix, IsColumnMajorWithOneBasedIndices) {
  Matrix a(2, 3);
  a(2, 1) = 5.0;
  a(1, 2) = 7.0;
  EXPECT_EQ(a.data()[1], 5.0);
  EXPECT_EQ(a.data()[2], 7.0);
}

TEST(LaggedArray, LagIndexVariesFastest) {
  LaggedArray s(2, 2, 2);  // lags 0..2
  s(1, 1, 1) = 1.0;
  s(0, 2, 1) = 2.0;
  s(2, 1, 2) = 3.0;
  EXPECT_EQ(s.data()[1], 1.0);
  EXPECT_EQ(s.data()[3], 2.0);
  // Three lags by two rows make 6 elements per last index, so the offset is 2 + 6 = 8.
  EXPECT_EQ(s.data()[2 + 3 * 2], 3.0);
  EXPECT_EQ(s.max_lag(), 2);
}

TEST(Matrix3, FirstIndexVariesFastest) {
  Matrix3 a(2, 3, 2);
  a(2, 1, 1) = 1.0;
  a(1, 2, 1) = 2.0;
  a(1, 1, 2) = 3.0;
  EXPECT_EQ(a.data()[1], 1.0);
  EXPECT_EQ(a.data()[2], 2.0);
  EXPECT_EQ(a.data()[6], 3.0);
}

TEST(PackedIndex, LowerTriangleRowByRow) {
  EXPECT_EQ(packed_index(1, 1), 1);
  EXPECT_EQ(packed_index(2, 1), 2);
  EXPECT_EQ(packed_index(2, 2), 3);
  // 4 * 3 / 2 + 3 = 9.
  EXPECT_EQ(packed_index(4, 3), 9);
  EXPECT_EQ(packed_size(4), 10);
}
