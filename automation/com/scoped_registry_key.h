// ScopedRegistryKey: owns one open registry key and closes it on every path. Empty at null.
// Move-only. Predefined roots such as HKEY_CLASSES_ROOT are never put in one: they are not
// opened, so they are not closed.
#pragma once

#include <windows.h>

class ScopedRegistryKey {
 public:
  ScopedRegistryKey() = default;
  explicit ScopedRegistryKey(HKEY key) : key_(key) {}
  ~ScopedRegistryKey() { reset(); }
  ScopedRegistryKey(const ScopedRegistryKey&) = delete;
  ScopedRegistryKey& operator=(const ScopedRegistryKey&) = delete;
  ScopedRegistryKey(ScopedRegistryKey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  ScopedRegistryKey& operator=(ScopedRegistryKey&& other) noexcept {
    if (this != &other) {
      reset();
      key_ = other.key_;
      other.key_ = nullptr;
    }
    return *this;
  }

  HKEY get() const { return key_; }
  // Closes the key held, if any, and returns the place for a new one.
  HKEY* put() {
    reset();
    return &key_;
  }
  void reset() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};
