/*
 * Sets TZ for a scope and calls tzset; the destructor restores the earlier TZ or unsets it,
 * calling tzset again, so later code sees the zone it started with.
 */
#pragma once
// The process's local zone for the time of a test.
#include <cstdlib>
#include <ctime>
#include <string>

class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};
