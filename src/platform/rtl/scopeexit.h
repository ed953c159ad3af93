#pragma once
// Runs a function when a scope is left, by return or by exception, so that state put back
// either way is put back in one place. The function may fire events (enabling a dataset's
// controls runs their handlers, scripts among them): when it fails on a return, its error goes
// on to the caller as any other; when it fails while another exception unwinds the stack, it
// cannot, and goes to SafeEntry's handler instead.
#include "platform/rtl/safeentry.h"

#include <exception>
#include <utility>

template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)), unwinding_(std::uncaught_exceptions()) {}
  ~ScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() > unwinding_)
      SafeEntry(nullptr, f_);
    else
      f_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
  int unwinding_;
};
