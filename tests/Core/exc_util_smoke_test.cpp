/*
 * Checks that a failed LIB_ASSERT surfaces as an AssertException.
 */
#include "Lib/Core/exc_util.h"

#include <gtest/gtest.h>

TEST(Assert, ThrowsAssertException) { EXPECT_THROW(LIB_ASSERT(1 == 2), AssertException); }
