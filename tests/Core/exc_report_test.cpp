/*
 * Pins down the wording of exception reports: the title, the short text for users and the full
 * text, which adds the location or diagnostics. GetExceptionReport is handed an exception, thrown
 * or not, while GetUnhandledExceptionReport is called inside a handler and finds the current
 * exception itself.
 */
#include "Lib/Core/exc_report.h"

#include "Lib/Util/io/io_exceptions.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <stdexcept>
#include <typeindex>

namespace report_test {
// No test undoes a registration, so a type registered by one test must not serve another that
// expects the readable type name. Unregistered in particular must stay out of
// RegisterExceptionType.
struct Unregistered : virtual Exception {};
struct Registered : virtual Exception {};
struct NoDescription : virtual Exception {};
struct Base : virtual Exception {};
struct Derived : virtual Base {};
struct WithDetails : virtual Exception {};
}  // namespace report_test

namespace {

// The detail writers stay registered for the whole process, so they write
// only for exceptions carrying this value.
struct tag_detail;
using Detail = boost::error_info<tag_detail, std::string>;
// Marks the one exception for which the second writer throws, so that reports made by other tests
// are unaffected.
struct tag_fail;
using FailWriter = boost::error_info<tag_fail, int>;

// Throws e by its own type but catches it as Exception, to show that the report goes by the
// dynamic type. The empty report at the end is returned only if nothing was thrown, and then fails
// the caller's comparisons.
template <class E>
ExceptionReport ReportOfThrown(E e) {
  try {
    ThrowWithLocation(e, "void g()", "c.cpp", 42);
  } catch (const Exception& caught) {
    return exc_util::GetExceptionReport(caught);
  }
  return {};
}

// Spells out the function, file and line that ReportOfThrown passes, so the two must change
// together.
const char kLocation[] = "In file: c.cpp:42\n\nIn function: void g()\n\n";

TEST(ExceptionReport, UnregisteredTypeUsesReadableTypeName) {
  const ExceptionReport report = ReportOfThrown(report_test::Unregistered());
  EXPECT_EQ(report.title, "report_test::Unregistered");
  EXPECT_EQ(report.userText, "Exception type: report_test::Unregistered\n\nDetails:\n\n");
  EXPECT_EQ(report.text, report.userText + kLocation);

  // The dynamic type counts, not the static type of the reference.
  const ExceptionReport io = ReportOfThrown(io::ReadException());
  EXPECT_EQ(io.title, "io::ReadException");
}

TEST(ExceptionReport, RegisteredTypeGivesNameAndDescription) {
  exc_util::RegisterExceptionType(typeid(report_test::Registered), "Old", "Old text");
  // Registering a type again replaces its first entry: "Old" must not show up in the report.
  exc_util::RegisterExceptionType(typeid(report_test::Registered), "Sky error", "The sky could not be read.");
  const ExceptionReport report = ReportOfThrown(report_test::Registered());
  EXPECT_EQ(report.title, "Sky error");
  EXPECT_EQ(report.userText, "Exception type: Sky error\n\nThe sky could not be read.\n\nDetails:\n\n");
  EXPECT_EQ(report.text, report.userText + kLocation);

  // An empty description drops its whole paragraph, blank line included.
  exc_util::RegisterExceptionType(typeid(report_test::NoDescription), "Quiet", "");
  EXPECT_EQ(ReportOfThrown(report_test::NoDescription()).userText, "Exception type: Quiet\n\nDetails:\n\n");

  // Lookup is by exact type: a registered base lends neither its name nor its text to a derived
  // type.
  exc_util::RegisterExceptionType(typeid(report_test::Base), "Base name", "Base text");
  const ExceptionReport derived = ReportOfThrown(report_test::Derived());
  EXPECT_EQ(derived.title, "report_test::Derived");
  EXPECT_EQ(derived.userText, "Exception type: report_test::Derived\n\nDetails:\n\n");
}

TEST(ExceptionReport, DetailWritersRunInOrderBeforeLocation) {
  exc_util::AddDetailWriter([](const boost::exception& e, std::ostream& out) {
    if (const std::string* detail = boost::get_error_info<Detail>(e)) out << "A=" << *detail << ";";
  });
  // Runs after the writer above, and its output follows directly: "A=x;" and "B" give "A=x;B" with
  // no separator added.
  exc_util::AddDetailWriter([](const boost::exception& e, std::ostream& out) {
    if (boost::get_error_info<Detail>(e)) out << "B";
    if (boost::get_error_info<FailWriter>(e)) throw std::logic_error("writer failed");
  });
  const ExceptionReport report = ReportOfThrown(report_test::WithDetails() << Detail("x"));
  EXPECT_EQ(report.userText, "Exception type: report_test::WithDetails\n\nDetails:\n\nA=x;B");
  EXPECT_EQ(report.text, report.userText + kLocation);

  try {
    // Carries no Detail, so neither writer prints; the second one's exception must come out of
    // GetExceptionReport.
    exc_util::GetExceptionReport(report_test::WithDetails() << FailWriter(1));
    ADD_FAILURE() << "writer's exception was swallowed";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "writer failed");
  }
}

TEST(ExceptionReport, PartialLocation) {
  struct Case {
    const char* what;
    report_test::Unregistered e;
    const char* location;
  };
  report_test::Unregistered none, fileOnly, lineOnly, functionOnly;
  fileOnly << boost::throw_file("x.cpp");
  // A line alone yields no location text, while a file alone is printed without a line number.
  lineOnly << boost::throw_line(3);
  functionOnly << boost::throw_function("void h()");
  const Case cases[] = {
      {"nothing", none, ""},
      {"file, line -1", fileOnly, "In file: x.cpp\n\n"},
      {"line without file", lineOnly, ""},
      {"function only", functionOnly, "In function: void h()\n\n"},
  };
  for (const Case& c : cases) {
    const ExceptionReport report = exc_util::GetExceptionReport(c.e);
    EXPECT_EQ(report.text, report.userText + c.location) << c.what;
  }
}

// Only the full text has the details heading; the user text stops after its first paragraph.
const char kUnhandledPrefix[] = "Unhandled exception\n\nDetails:\n\n";

TEST(UnhandledExceptionReport, ForeignTypeHasNoDiagnostic) {
  try {
    throw 7;
  } catch (...) {
    // Has to be called inside the handler, because it takes no argument and works on the exception
    // being handled.
    const ExceptionReport report = exc_util::GetUnhandledExceptionReport();
    EXPECT_EQ(report.title, "Internal error");
    EXPECT_EQ(report.userText, "Unhandled exception\n\n");
    EXPECT_EQ(report.text, std::string(kUnhandledPrefix) + "No diagnostic information available.");
  }
}

TEST(UnhandledExceptionReport, StandardAndOwnExceptionsCarryDiagnostics) {
  try {
    throw std::runtime_error("disk on fire");
  } catch (const std::exception&) {
    const ExceptionReport report = exc_util::GetUnhandledExceptionReport();
    EXPECT_EQ(report.title, "Internal error");
    EXPECT_EQ(report.userText, "Unhandled exception\n\n");
    // Searching backwards from position 0 can match only at the start, which makes this a
    // starts-with test. The wording after the prefix comes from Boost and the compiler's type
    // names, so just some parts are looked for.
    EXPECT_EQ(report.text.rfind(kUnhandledPrefix, 0), 0u) << report.text;
    EXPECT_NE(report.text.find("disk on fire"), std::string::npos) << report.text;
  }

  try {
    ThrowWithLocation(io::ReadException() << error_infos::io::FileName("sky/a.hdr")
                                          << error_infos::ErrorMessage("Filesystem error"),
                      "void List()", "dir.cpp", 17);
  } catch (...) {
    const ExceptionReport report = exc_util::GetUnhandledExceptionReport();
    EXPECT_EQ(report.text.rfind(kUnhandledPrefix, 0), 0u) << report.text;
    for (const char* part : {"sky/a.hdr", "Filesystem error", "dir.cpp", "17", "void List()", "ReadException"})
      EXPECT_NE(report.text.find(part), std::string::npos) << part << " in " << report.text;
  }
}

}  // namespace
