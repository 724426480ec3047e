/*
 * Checks Format, which fills named placeholders from fmt::arg values, through two tables of cases
 * and some single tests. The first table compares finished strings; the second expects a refusal
 * wherever a width or precision exceeds 1000. Failing calls go through CatchFailure, which turns
 * the exception and its attached details into a plain Failure for the tests to compare.
 */
#include "Lib/Util/format.h"

#include "tests/Core/capture_cout.h"

#include <boost/exception/get_error_info.hpp>
#include <fmt/chrono.h>
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>

namespace {

// The call is stored, not its result, so formatting runs inside the test body and an exception
// there fails that one case rather than the set-up of the table.
struct FormatCase {
  const char* name;
  std::function<std::string()> call;
  std::string expected;
};
// Without this, gtest would print the parameter as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, FillsNamedPlaceholders) { EXPECT_EQ(GetParam().call(), GetParam().expected); }

// Used with the arguments in both orders, to show that names and not positions pick the values.
const std::string kMinSec = "{minutes} min {seconds} s";

// tm_year counts from 1900, so 120 is 2020. The day is set because a zeroed tm_mday is outside its
// range of 1 to 31.
std::tm Year2020() {
  std::tm t{};
  t.tm_year = 120;
  t.tm_mday = 1;
  return t;
}

// BracesAndWidthAtBound uses the largest width allowed: the doubled braces print as single ones,
// and the field between them is 999 spaces plus "7", 1000 characters. In DurationDirectives 65
// seconds split into 01 minutes and 05 seconds.
INSTANTIATE_TEST_SUITE_P(
    Cases, Formats,
    testing::Values(
        FormatCase{"Seconds", [] { return Format("{seconds} s", fmt::arg("seconds", 5)); }, "5 s"},
        FormatCase{"NegativeSeconds", [] { return Format("{seconds} s", fmt::arg("seconds", -5)); }, "-5 s"},
        FormatCase{"MinutesThenSeconds",
                   [] { return Format(kMinSec, fmt::arg("minutes", 2), fmt::arg("seconds", 30)); }, "2 min 30 s"},
        FormatCase{"SecondsThenMinutes",
                   [] { return Format(kMinSec, fmt::arg("seconds", 30), fmt::arg("minutes", 2)); }, "2 min 30 s"},
        FormatCase{"EmptyFormat", [] { return Format("", fmt::arg("seconds", 5)); }, ""},
        FormatCase{"UnusedArgument", [] { return Format("{minutes} min", fmt::arg("minutes", 3), fmt::arg("seconds", 4)); },
                   "3 min"},
        FormatCase{"StringValue", [] { return Format("Today, {time}", fmt::arg("time", std::string("10:30"))); },
                   "Today, 10:30"},
        FormatCase{"BracesAndWidthAtBound",
                   [] { return Format("{{{seconds:>1000}}}", fmt::arg("seconds", 7)); },
                   "{" + std::string(999, ' ') + "7}"},
        FormatCase{"DurationDirectives",
                   [] { return Format("{d:%M:%S} {s}", fmt::arg("d", std::chrono::seconds(65)), fmt::arg("s", 2)); },
                   "01:05 2"},
        FormatCase{"DurationWidthFromArgument",
                   [] {
                     // "5s" is two characters long, so a width of 4 puts two spaces before it.
                     return Format("[{d:>{w}}]", fmt::arg("d", std::chrono::seconds(5)), fmt::arg("w", 4));
                   },
                   "[  5s]"},
        FormatCase{"FloatDurationPrecision",
                   [] { return Format("{d:.2}", fmt::arg("d", std::chrono::duration<double>(1.5))); }, "1.50s"},
        FormatCase{"TmDirectives", [] { return Format("{t:%Y} {s:>3}", fmt::arg("t", Year2020()), fmt::arg("s", 2)); },
                   "2020   2"},
        FormatCase{"WidthFromInt128",
                   [] { return Format("[{s:>{w}}]", fmt::arg("s", 7), fmt::arg("w", static_cast<__int128>(3))); },
                   "[  7]"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// An empty string or a line of -1 means that the exception did not carry that detail.
struct Failure {
  std::string message;
  std::string context;
  int line = -1;
  std::string file;
  std::string printed;
};

// Runs call, which must throw FormatException; caught as Exception, as a host would.
Failure CatchFailure(const std::function<void()>& call) {
  Failure failure;
  // Must exist before call runs, so that output made while throwing is captured too.
  CoutCapture capture;
  try {
    call();
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    // The reference keeps the dynamic type, so the cast can still tell a FormatException. EXPECT
    // is used because ASSERT cannot return from a function with a result.
    EXPECT_NE(dynamic_cast<const FormatException*>(&e), nullptr);
    // get_error_info gives null for a detail that was not attached; the default in failure then
    // stays.
    if (const std::string* m = boost::get_error_info<error_infos::ErrorMessage>(e)) failure.message = *m;
    if (const std::string* c = boost::get_error_info<error_infos::FormatContext>(e)) failure.context = *c;
    if (const int* l = boost::get_error_info<boost::throw_line>(e)) failure.line = *l;
    if (const char* const* f = boost::get_error_info<boost::throw_file>(e)) failure.file = *f;
  }
  failure.printed = capture.Text();
  return failure;
}

// The placeholder lacks the final "s" of the argument's name. The context quotes the format text
// and then lists each argument on its own line.
TEST(Format, MissingNameThrowsWithContextAndLocation) {
  const Failure f = CatchFailure([] { Format("{minute} min", fmt::arg("minutes", 2)); });
  EXPECT_EQ(f.message, "argument not found");
  EXPECT_EQ(f.context, "formatting \"{minute} min\":\n with \"minutes\" = 2\n");
  // This is the line of the throw in Lib/Util/format.h. Moving that throw means changing the
  // number here and in WidthBound.
  EXPECT_EQ(f.line, 42);
  // Searched for rather than compared, since the compiler may put a directory in front.
  EXPECT_NE(f.file.find("Lib/Util/format.h"), std::string::npos) << f.file;
  EXPECT_EQ(f.printed, "");
}

// Values are not quoted or escaped: the empty string leaves nothing after "= ", and the inner
// quotes of day appear unchanged. The wording of the message is left open here.
TEST(Format, ContextShowsValuesAsTheyAre) {
  const Failure f = CatchFailure(
      [] { Format("{", fmt::arg("seconds", -5), fmt::arg("time", std::string()), fmt::arg("day", std::string("a \"b\""))); });
  EXPECT_FALSE(f.message.empty());
  EXPECT_EQ(f.context, "formatting \"{\":\n with \"seconds\" = -5\n with \"time\" = \n with \"day\" = a \"b\"\n");
}

TEST(Format, HookSeesTheThrow) {
  int calls = 0;
  // The hook is global and refers to the local counter, so it has to be cleared before this test
  // returns.
  g_throwHook = [&](const Exception& e) {
    if (dynamic_cast<const FormatException*>(&e)) ++calls;
  };
  CatchFailure([] { Format("{x}"); });
  g_throwHook = nullptr;
  EXPECT_EQ(calls, 1);
}

// A translated text must not make Format allocate without bound.
struct BoundCase {
  const char* name;
  std::function<std::string()> call;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class WidthBound : public testing::TestWithParam<BoundCase> {};

// The context differs from case to case, so only its beginning is checked; rfind from position 0
// matches nowhere else.
TEST_P(WidthBound, RefusesFieldsAboveTheBound) {
  const Failure f = CatchFailure([] { GetParam().call(); });
  EXPECT_EQ(f.message, "number is too big");
  EXPECT_EQ(f.line, 42);
  EXPECT_EQ(f.context.rfind("formatting \"", 0), 0u) << f.context;
}

// JustAbove, at 1001, marks the limit from the refused side. BeyondInt does not fit 64 bits
// either, so reading the digits must not wrap round to a small width. In ZeroFlagAndFill the width
// 2000 stands behind a two-byte fill, an alignment, a sign, "#" and "0". WidthFromAutomaticIndex
// numbers its fields 0, 1 and 2, so the inner braces take 5000. AfterOtherFields passes escaped
// braces and an allowed 1000 before 99999 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthBound,
    testing::Values(
        BoundCase{"LiteralWidth", [] { return Format("{seconds:1500000000} s", fmt::arg("seconds", 5)); }},
        BoundCase{"JustAbove", [] { return Format("{seconds:1001}", fmt::arg("seconds", 5)); }},
        BoundCase{"BeyondInt", [] { return Format("{seconds:99999999999999999999}", fmt::arg("seconds", 5)); }},
        BoundCase{"ZeroFlagAndFill", [] { return Format("{seconds:\xc3\xbc<+#02000d}", fmt::arg("seconds", 5)); }},
        BoundCase{"Precision", [] { return Format("{time:.5000}", fmt::arg("time", std::string("x"))); }},
        BoundCase{"WidthFromNamedArgument",
                  [] { return Format("{seconds:{seconds}}", fmt::arg("seconds", 1500000000)); }},
        BoundCase{"PrecisionFromIndexedArgument",
                  [] { return Format("{1:.{0}}", fmt::arg("n", 2000), fmt::arg("time", std::string("x"))); }},
        BoundCase{"WidthFromAutomaticIndex",
                  [] { return Format("{} {:{}}", fmt::arg("a", 1), fmt::arg("b", 2), fmt::arg("w", 5000)); }},
        BoundCase{"AfterOtherFields",
                  [] { return Format("{{}} {a} {a:<} {a:1000} {a:99999}", fmt::arg("a", 1)); }},
        BoundCase{"AfterADurationField",
                  [] {
                    // The check has to carry on past a field with its own format syntax; stopping
                    // at the duration would let the second width through.
                    return Format("{d:%S} {x:>300000000}", fmt::arg("d", std::chrono::seconds(5)), fmt::arg("x", 1));
                  }},
        BoundCase{"AfterATmField",
                  [] { return Format("{d:%S} {x:>300000000}", fmt::arg("d", Year2020()), fmt::arg("x", 1)); }},
        BoundCase{"AfterATimePointField",
                  [] {
                    return Format("{d:%Y} {x:>300000000}", fmt::arg("d", std::chrono::system_clock::time_point()),
                                  fmt::arg("x", 1));
                  }},
        BoundCase{"DurationWidth",
                  [] { return Format("{d:>300000000%S}", fmt::arg("d", std::chrono::seconds(5))); }},
        BoundCase{"FloatDurationPrecisionFromArgument",
                  [] {
                    // The bound covers precision as well as width, also when the value comes from
                    // another argument.
                    return Format("{d:.{p}}", fmt::arg("d", std::chrono::duration<double>(1.5)), fmt::arg("p", 5000));
                  }},
        BoundCase{"WidthFromInt128",
                  [] {
                    // A 128-bit width is held to the same bound as an int; the first table shows a
                    // small one being accepted.
                    return Format("{s:{w}}", fmt::arg("s", 1), fmt::arg("w", static_cast<__int128>(300000000)));
                  }},
        BoundCase{"WidthFromUnsignedInt128",
                  [] {
                    return Format("{s:{w}}", fmt::arg("s", 1),
                                  fmt::arg("w", static_cast<unsigned __int128>(300000000)));
                  }}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

// The counterpart to the refusals: a width of 4 pads "ab" with two spaces, and a precision of
// exactly 1000 is accepted and cuts nothing from "abc".
TEST(Format, HonoursArgumentWidthsWithinTheBound) {
  EXPECT_EQ(Format("[{s:>{w}}]", fmt::arg("s", std::string("ab")), fmt::arg("w", 4)), "[  ab]");
  EXPECT_EQ(Format("[{s:.{p}}]", fmt::arg("s", std::string("abc")), fmt::arg("p", 1000)), "[abc]");
}

}  // namespace
