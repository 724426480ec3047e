// Guards that run a function when a scope ends.
#pragma once

#include <exception>
#include <functional>
#include <utility>

// Runs its function when the scope is left by an exception thrown after the
// guard was made; a guard made during unwinding ignores the exception already
// in flight.
class ScopeFailGuard {
 public:
  explicit ScopeFailGuard(std::function<void()> onFail)
      : m_function(std::move(onFail)), m_armed(true), m_uncaught(std::uncaught_exceptions()) {}
  ~ScopeFailGuard() {
    if (m_armed && std::uncaught_exceptions() > m_uncaught) m_function();
  }
  ScopeFailGuard(const ScopeFailGuard&) = delete;
  ScopeFailGuard& operator=(const ScopeFailGuard&) = delete;

  void Dismiss() { m_armed = false; }

 private:
  std::function<void()> m_function;
  bool m_armed;
  int m_uncaught;
};

// Runs its function on every exit of the scope.
class ScopeExitGuard {
 public:
  explicit ScopeExitGuard(std::function<void()> onExit) : m_function(std::move(onExit)), m_armed(true) {}
  ~ScopeExitGuard() {
    if (m_armed) m_function();
  }
  ScopeExitGuard(const ScopeExitGuard&) = delete;
  ScopeExitGuard& operator=(const ScopeExitGuard&) = delete;

  void Dismiss() { m_armed = false; }

 private:
  std::function<void()> m_function;
  bool m_armed;
};
