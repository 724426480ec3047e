/*
 * Feeds plural expressions straight to PluralExpressionFault and compares its answer with the
 * exact text expected, empty for an accepted expression. One parameterised test serves two suites:
 * Accepted goes up to the limits on length, depth and literals, and Refused steps just past them
 * or uses syntax outside the accepted grammar. No catalog or locale is involved.
 */
#include "Lib/Core/plural_expression.h"

#include "tests/Core/repeated_text.h"

#include <gtest/gtest.h>

namespace {

struct PluralCase {
  const char* name;
  // A std::string with its own length, so that an expression can carry a NUL.
  std::string expression;
  // Positions in these texts count bytes from 0.
  std::string fault;  // "" when accepted
};
void PrintTo(const PluralCase& c, std::ostream* os) { *os << c.name; }
class PluralExpression : public testing::TestWithParam<PluralCase> {};

TEST_P(PluralExpression, IsJudged) { EXPECT_EQ(PluralExpressionFault(GetParam().expression), GetParam().fault); }

// A long real-world rule with nested conditionals and many parentheses, well inside both limits.
// It picks form 0 for 1, form 3 for 1000000 and form 4 for 5.
const std::string kBreton =
    "(n % 10 == 1 && n % 100 != 11 && n % 100 != 71 && n % 100 != 91) ? 0 : ((n % 10 == 2 && n % 100 != 12 && "
    "n % 100 != 72 && n % 100 != 92) ? 1 : ((((n % 10 == 3 || n % 10 == 4) || n % 10 == 9) && (n % 100 < 10 || "
    "n % 100 > 19) && (n % 100 < 70 || n % 100 > 79) && (n % 100 < 90 || n % 100 > 99)) ? 2 : ((n != 0 && "
    "n % 1000000 == 0) ? 3 : 4)))";

// The limits are inclusive: "n" with 1023 blanks is exactly 1024 bytes, and 63 parentheses around
// "n" make 64 levels. Chained "+" terms count as levels too, though they have no brackets.
// "StopsAtNul" passes its length of 4 explicitly; the "?" after the NUL would be a fault if it
// were read.
INSTANTIATE_TEST_SUITE_P(
    Accepted, PluralExpression,
    testing::Values(PluralCase{"Germanic", "(n != 1)", ""}, PluralCase{"Zero", "0", ""},
                    PluralCase{"French", "n>1", ""},
                    PluralCase{"Polish", "(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)", ""},
                    PluralCase{"Breton", kBreton, ""}, PluralCase{"Blanks", " \tn\t!= 1 ", ""},
                    PluralCase{"AllOperators", "!(n <= 1) + n * 3 - n / 7 % 2 >= n || n == 2 && n < 4 ? n > 5 : 0", ""},
                    PluralCase{"LargestLiteral", "n % 2147483647", ""},
                    PluralCase{"StopsAtNul", std::string("n\0 ?", 4), ""},
                    PluralCase{"LongestText", "n" + Repeated(" ", 1023), ""},
                    PluralCase{"DeepestParentheses", Repeated("(", 63) + "n" + Repeated(")", 63), ""},
                    PluralCase{"DeepestNots", Repeated("!", 63) + "n", ""},
                    PluralCase{"DeepestConditionals", Repeated("n?", 63) + "1" + Repeated(":0", 63), ""},
                    PluralCase{"LongestChain", Repeated("n+", 63) + "n", ""}),
    [](const testing::TestParamInfo<PluralCase>& info) { return std::string(info.param.name); });

// A divisor has to be a positive literal, which rules out both division by zero and INT_MIN / -1,
// whose result doesn't fit an int. 2147483648 is one more than the largest int. "010" is refused
// because C++ would read it as octal 8. The depth limit is hit at the 64th "(" or "!", at byte 63,
// and at the 64th "?", at byte 2 * 63 + 1 = 127; the 64-fold "+" chain is refused only at its end,
// byte 129. The longest texts are refused for length, whatever their nesting.
INSTANTIATE_TEST_SUITE_P(
    Refused, PluralExpression,
    testing::Values(
        PluralCase{"Empty", "", "unexpected end"}, PluralCase{"Blank", "  ", "unexpected end"},
        PluralCase{"TooLong", "n" + Repeated(" ", 1024), "longer than 1024 bytes"},
        PluralCase{"LiteralOutOfRange", "2147483648/-1", "literal out of range at byte 0"},
        PluralCase{"HugeLiteral", "n > 99999999999999999999999", "literal out of range at byte 4"},
        PluralCase{"OctalLiteral", "n == 010", "literal with a leading zero at byte 5"},
        PluralCase{"HexLiteral", "n == 0x10", "unexpected \"x\" at byte 6"},
        PluralCase{"ModuloMinusOne", "n%-1", "\"/\" or \"%\" not followed by a positive literal at byte 2"},
        PluralCase{"DivideByMinusOne", "n/-1", "\"/\" or \"%\" not followed by a positive literal at byte 2"},
        PluralCase{"DivideByZero", "n / 0", "\"/\" or \"%\" not followed by a positive literal at byte 4"},
        PluralCase{"DivideByN", "10 % n", "\"/\" or \"%\" not followed by a positive literal at byte 5"},
        PluralCase{"DivideByParentheses", "n % (10)", "\"/\" or \"%\" not followed by a positive literal at byte 4"},
        PluralCase{"UnaryMinus", "-n", "unexpected \"-\" at byte 0"},
        PluralCase{"BitwiseAnd", "n & 1", "unexpected \"&\" at byte 2"},
        PluralCase{"Shift", "n << 2", "unexpected \"<<\" at byte 2"},
        PluralCase{"Complement", "~n", "unexpected \"~\" at byte 0"},
        PluralCase{"OtherVariable", "m != 1", "unexpected \"m\" at byte 0"},
        PluralCase{"ControlByte", "n\x1B", "unexpected byte 27 at byte 1"},
        PluralCase{"TwoVariables", "nn", "unexpected \"n\" at byte 1"},
        PluralCase{"Assignment", "n = 1", "unexpected \"=\" at byte 2"},
        PluralCase{"UnclosedParenthesis", "(n != 1", "unexpected end"},
        PluralCase{"ExtraParenthesis", "n != 1)", "unexpected \")\" at byte 6"},
        PluralCase{"MissingElse", "n ? 1", "unexpected end"},
        PluralCase{"DeepParentheses", Repeated("(", 64) + "n" + Repeated(")", 64),
                   "nested deeper than 64 levels at byte 63"},
        PluralCase{"DeepNots", Repeated("!", 64) + "n", "nested deeper than 64 levels at byte 63"},
        PluralCase{"DeepConditionals", Repeated("n?", 64) + "1" + Repeated(":0", 64),
                   "nested deeper than 64 levels at byte 127"},
        PluralCase{"LongChain", Repeated("n+", 64) + "n", "nested deeper than 64 levels at byte 129"},
        PluralCase{"TenThousandParentheses", Repeated("(", 10000) + "n" + Repeated(")", 10000),
                   "longer than 1024 bytes"},
        PluralCase{"MillionTerms", Repeated("n+", 1000000) + "n", "longer than 1024 bytes"}),
    [](const testing::TestParamInfo<PluralCase>& info) { return std::string(info.param.name); });

}  // namespace
