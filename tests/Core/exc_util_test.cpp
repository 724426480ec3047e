/*
 * Checks how failed checks and thrown exceptions behave: what they print, which values they
 * attach, which handlers catch them and when the throw hook runs. Printed lines are read by
 * swapping the buffer of std::cout for the length of a scope, attached values through small
 * helpers that give null or -1 when a value is missing. The hook tests share a fixture that
 * installs a global hook and removes it afterwards.
 */
#include "Lib/Core/exc_util.h"

#include "Lib/Util/format_exception.h"
#include "Lib/Util/io/io_exceptions.h"
#include "tests/Core/capture_cout.h"

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Paths from __FILE__ can start with whatever directory the build uses, so tests compare endings.
// The size check comes first because the subtraction would wrap around for a shorter text.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const std::string* Message(const boost::exception& e) { return boost::get_error_info<error_infos::ErrorMessage>(e); }
const char* ThrowFunction(const boost::exception& e) {
  // The attached value is itself a const char*, hence the pointer to a pointer: f is null when
  // nothing was attached.
  const char* const* f = boost::get_error_info<boost::throw_function>(e);
  return f ? *f : nullptr;
}
const char* ThrowFile(const boost::exception& e) {
  const char* const* f = boost::get_error_info<boost::throw_file>(e);
  return f ? *f : nullptr;
}
int ThrowLine(const boost::exception& e) {
  const int* line = boost::get_error_info<boost::throw_line>(e);
  return line ? *line : -1;
}

TEST(AssertFailed, PrintsLineAndThrowsWithCheckLocation) {
  struct Case {
    const char* function;
    const char* line;
  };
  const Case cases[] = {
      {"void f(void)", "a.cpp:12: void f(void): Assertion `x > 0' failed.\n"},
      {nullptr, "a.cpp:12: Assertion `x > 0' failed.\n"},
  };
  for (const Case& c : cases) {
    CoutCapture capture;
    try {
      AssertFailed("x > 0", "a.cpp", 12, c.function);
      ADD_FAILURE() << "AssertFailed returned";
    } catch (const AssertException& e) {
      EXPECT_EQ(capture.Text(), c.line);
      ASSERT_NE(Message(e), nullptr);
      EXPECT_EQ(*Message(e), "Assertion `x > 0' failed.");
      EXPECT_STREQ(ThrowFile(e), "a.cpp");
      EXPECT_EQ(ThrowLine(e), 12);
      if (c.function)
        EXPECT_STREQ(ThrowFunction(e), c.function);
      else
        EXPECT_EQ(ThrowFunction(e), nullptr);
    }
  }
}

void CheckPositive(int x) { LIB_ASSERT(x > 0); }
// Must directly follow CheckPositive, whose line it computes.
const int kCheckPositiveLine = __LINE__ - 1;

TEST(AssertFailed, MacroPassesFileLineAndSignature) {
  CoutCapture capture;
  CheckPositive(1);
  EXPECT_EQ(capture.Text(), "");
  try {
    CheckPositive(-3);
    ADD_FAILURE() << "no exception";
  } catch (const AssertException& e) {
    // GCC spells an unnamed namespace as {anonymous} in its function signatures; other compilers
    // may write it differently.
    const std::string expected = "tests/Core/exc_util_test.cpp:" + std::to_string(kCheckPositiveLine) +
                                 ": void {anonymous}::CheckPositive(int): Assertion `x > 0' failed.\n";
    EXPECT_TRUE(EndsWith(capture.Text(), expected)) << capture.Text();
    EXPECT_TRUE(EndsWith(ThrowFile(e), "tests/Core/exc_util_test.cpp"));
    EXPECT_EQ(ThrowLine(e), kCheckPositiveLine);
    EXPECT_STREQ(ThrowFunction(e), "void {anonymous}::CheckPositive(int)");
  }
}

TEST(VerifyFailed, PrintsLineAndCarriesOn) {
  CoutCapture capture;
  VerifyFailed("w % 2 == 0", "b.cpp", 7);
  EXPECT_EQ(capture.Text(), "b.cpp:7: Verification of `w % 2 == 0' failed.\n");

  // Takes std::cout over from capture. Being destroyed first, it hands the stream back to capture,
  // which then restores the original buffer.
  CoutCapture macroCapture;
  int reached = 0;
  const int w = 3;
  LIB_VERIFY(w % 2 == 1);
  LIB_VERIFY(w % 2 == 0);
  const int verifyLine = __LINE__ - 1;
  reached = 1;
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(EndsWith(macroCapture.Text(), "tests/Core/exc_util_test.cpp:" + std::to_string(verifyLine) +
                                                ": Verification of `w % 2 == 0' failed.\n"))
      << macroCapture.Text();
}

TEST(ThrowWithLocation, AttachesLocationAndKeepsType) {
  try {
    ThrowWithLocation(io::ReadException() << error_infos::io::FileName("sky.hdr") << error_infos::ErrorMessage("bad"),
                      "void Load()", "load.cpp", 99);
  } catch (const io::ReadException& e) {
    EXPECT_STREQ(ThrowFunction(e), "void Load()");
    EXPECT_STREQ(ThrowFile(e), "load.cpp");
    EXPECT_EQ(ThrowLine(e), 99);
    EXPECT_EQ(*boost::get_error_info<error_infos::io::FileName>(e), "sky.hdr");
    EXPECT_EQ(*Message(e), "bad");
  }

  // Has to stay two lines above the THROW_WITH_LOCATION it points at.
  const int line = __LINE__ + 2;
  try {
    THROW_WITH_LOCATION(Exception() << error_infos::ErrorMessage("plain"));
  } catch (const Exception& e) {
    EXPECT_TRUE(EndsWith(ThrowFile(e), "tests/Core/exc_util_test.cpp"));
    EXPECT_EQ(ThrowLine(e), line);
    // The signature of a test body holds a class name made up by GoogleTest, so only the test's
    // own name is looked for.
    EXPECT_NE(std::strstr(ThrowFunction(e), "AttachesLocationAndKeepsType"), nullptr);
  }

  const Exception unthrown;
  EXPECT_EQ(ThrowLine(unthrown), -1);
  EXPECT_EQ(ThrowFile(unthrown), nullptr);
  EXPECT_EQ(ThrowFunction(unthrown), nullptr);
}

// Throws Thrown through ThrowWithLocation and reports whether a handler for
// Base caught it, and what() said nothing of the system's message.
template <class Thrown, class Base>
bool CaughtAs() {
  try {
    ThrowWithLocation(Thrown() << error_infos::ErrorMessage("own message"), "f", "x.cpp", 1);
  } catch (const Base& e) {
    // Base may be boost::exception, which has no what(), so the cast goes across to the
    // std::exception part of the same object.
    const std::exception* standard = dynamic_cast<const std::exception*>(&e);
    return standard && std::string(standard->what()).find("own message") == std::string::npos;
  } catch (...) {
  }
  return false;
}

TEST(Exceptions, CaughtByEveryBase) {
  const bool cases[] = {
      CaughtAs<AssertException, AssertException>(),
      CaughtAs<AssertException, Exception>(),
      CaughtAs<AssertException, std::exception>(),
      CaughtAs<AssertException, boost::exception>(),
      CaughtAs<FormatException, FormatException>(),
      CaughtAs<FormatException, Exception>(),
      CaughtAs<FormatException, std::exception>(),
      CaughtAs<FormatException, boost::exception>(),
      CaughtAs<io::FileNotFoundException, io::FileNotFoundException>(),
      CaughtAs<io::OpenException, io::IOException>(),
      CaughtAs<io::ReadException, Exception>(),
      CaughtAs<io::IOException, std::exception>(),
      CaughtAs<io::OpenException, boost::exception>(),
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_TRUE(cases[i]) << "case " << i;
  EXPECT_FALSE((CaughtAs<io::ReadException, io::OpenException>()));
  EXPECT_FALSE((CaughtAs<Exception, AssertException>()));
}

TEST(Exceptions, CopySharesAttachedValues) {
  Exception original;
  // Needed before the copy: attaching a first value creates the container that copies then share.
  // Without it the original would create its container only after the copy, and the copy would not
  // see the later value.
  original << error_infos::ErrorMessage("first");
  const Exception copy = original;
  original << error_infos::FormatContext("ctx");
  ASSERT_NE(boost::get_error_info<error_infos::FormatContext>(copy), nullptr);
  EXPECT_EQ(*boost::get_error_info<error_infos::FormatContext>(copy), "ctx");
}

TEST(IsDebuggerAttached, FailsItsAssertion) {
  CoutCapture capture;
  try {
    exc_util::IsDebuggerAttached();
    ADD_FAILURE() << "returned";
  } catch (const AssertException& e) {
    // The line of the assertion inside the source of IsDebuggerAttached; moving it means changing
    // the number here and in the check of the printed text.
    EXPECT_EQ(ThrowLine(e), 150);
    EXPECT_EQ(*Message(e), "Assertion `false' failed.");
    EXPECT_NE(capture.Text().find(":150: "), std::string::npos);
    EXPECT_TRUE(EndsWith(capture.Text(), "Assertion `false' failed.\n"));
  }
}

// Installs a hook that counts calls and notes the thread and line of the last one. The fields have
// no lock: a test that throws on a worker joins it before reading them.
class ThrowHook : public ::testing::Test {
 protected:
  void SetUp() override {
    g_throwHook = [this](const Exception& e) {
      ++m_calls;
      m_thread = std::this_thread::get_id();
      m_line = ThrowLine(e);
    };
  }
  // The hook captures this, so it must be gone before the fixture is destroyed.
  void TearDown() override { g_throwHook = nullptr; }

  // Static, so that std::thread can take it as a plain function. The exception is swallowed
  // because one leaving a thread would end the process.
  static void Throw() {
    try {
      ThrowWithLocation(Exception(), "f", "hook.cpp", 5);
    } catch (const Exception&) {
    }
  }

  int m_calls = 0;
  std::thread::id m_thread;
  int m_line = 0;
};

TEST_F(ThrowHook, RunsOncePerThrowOnThrowingThreadWithLocation) {
  Throw();
  EXPECT_EQ(m_calls, 1);
  EXPECT_EQ(m_thread, std::this_thread::get_id());
  EXPECT_EQ(m_line, 5);
  Throw();
  EXPECT_EQ(m_calls, 2);

  std::thread worker([] {
    EXPECT_TRUE(exc_util::IsThrowHookEnabled());
    Throw();
  });
  // Read before join, after which the worker no longer has an id.
  const std::thread::id workerId = worker.get_id();
  worker.join();
  EXPECT_EQ(m_calls, 3);
  EXPECT_EQ(m_thread, workerId);
}

TEST_F(ThrowHook, DisabledScopeSilencesOnlyItsThreadAndRestores) {
  {
    ThrowHookScope off(false);
    EXPECT_FALSE(exc_util::IsThrowHookEnabled());
    Throw();
    {
      // Scopes nest: this one lets its throw count, and its end brings back the outer off, not the
      // default on.
      ThrowHookScope on(true);
      Throw();
      EXPECT_EQ(m_calls, 1);
    }
    EXPECT_FALSE(exc_util::IsThrowHookEnabled());
    Throw();
    // The switch is per thread: a new thread starts enabled, so this throw raises the count from 1
    // to 2.
    std::thread worker(Throw);
    worker.join();
    EXPECT_EQ(m_calls, 2);
  }
  EXPECT_TRUE(exc_util::IsThrowHookEnabled());
  Throw();
  EXPECT_EQ(m_calls, 3);

  exc_util::SetThrowHookEnabled(false);
  Throw();
  EXPECT_EQ(m_calls, 3);
  // No scope restores this one, and the setting would stay off for later tests on this thread.
  exc_util::SetThrowHookEnabled(true);
}

TEST_F(ThrowHook, ExceptionFromHookReplacesTheThrownOne) {
  g_throwHook = [](const Exception&) { throw std::runtime_error("from hook"); };
  // What the hook throws reaches the caller in place of the AssertException, so a hook meant only
  // to observe must keep its own exceptions in.
  EXPECT_THROW(ThrowWithLocation(AssertException(), "f", "x.cpp", 1), std::runtime_error);
}

}  // namespace
