/*
 * Counts how often a guard's function runs when a scope is left normally, by an exception, or
 * after Dismiss, with ScopeFailGuard and ScopeExitGuard put through the same cases. A second test
 * creates a fail guard inside a destructor that runs during unwinding.
 */
#include "Lib/Util/ScopeGuard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

enum class Exit { Normal, Exception };

template <class Guard>
int CallsOnExit(Exit exit, bool dismiss) {
  // The counter is declared outside the try block, so it outlives the guard and can be read after
  // the guard's destructor has run.
  int calls = 0;
  try {
    Guard guard([&] { ++calls; });
    if (dismiss) guard.Dismiss();
    if (exit == Exit::Exception) throw std::runtime_error("leaving");
  } catch (const std::runtime_error&) {
  }
  return calls;
}

TEST(ScopeGuardTest, CallsItsFunctionOnTheExitsItGuards) {
  struct Case {
    Exit exit;
    bool dismiss;
    int failCalls, exitCalls;
  };
  const Case cases[] = {
      {Exit::Normal, false, 0, 1},
      {Exit::Exception, false, 1, 1},
      {Exit::Normal, true, 0, 0},
      {Exit::Exception, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "exception " << (c.exit == Exit::Exception) << " dismissed " << c.dismiss);
    EXPECT_EQ(CallsOnExit<ScopeFailGuard>(c.exit, c.dismiss), c.failCalls);
    EXPECT_EQ(CallsOnExit<ScopeExitGuard>(c.exit, c.dismiss), c.exitCalls);
  }
}

// A guard made while another exception unwinds the stack reacts only to a
// new exception, not to the one already in flight.
struct GuardInDestructor {
  int& calls;
  bool throwInside;
  ~GuardInDestructor() {
    try {
      // With throwInside false this guard is destroyed while the outer exception is still in
      // flight, and the count must stay 0.
      ScopeFailGuard guard([this] { ++calls; });
      if (throwInside) throw std::logic_error("inner");
    } catch (const std::logic_error&) {
    }
  }
};

TEST(ScopeGuardTest, FailGuardMadeDuringUnwindingIgnoresTheExceptionInFlight) {
  for (bool throwInside : {false, true}) {
    int calls = 0;
    try {
      GuardInDestructor destructor{calls, throwInside};
      throw std::runtime_error("outer");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(calls, throwInside ? 1 : 0) << "inner exception " << throwInside;
  }
}

}  // namespace
