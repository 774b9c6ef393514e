// FuzzRandom: the dispatch fuzzer's only source of choices. A small generator of our own
// (splitmix64), so that a seed gives the same sequence in every build and on every run,
// whatever the C++ library's distributions do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vanu_fuzz {

class FuzzRandom {
 public:
  explicit FuzzRandom(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t Next32() { return static_cast<uint32_t>(Next() >> 32); }
  // 0 to n - 1 (0 when n is 0).
  uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Next() % n); }
  // low to high, both included.
  int Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<uint32_t>(high - low + 1)));
  }
  // True in `percent` of the draws.
  bool Percent(unsigned percent) { return Below(100) < percent; }
  // True in one of `n` draws.
  bool OneIn(uint32_t n) { return Below(n) == 0; }

  template <class T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(N)];
  }
  template <class T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<uint32_t>(items.size()))];
  }

 private:
  uint64_t state_;
};

// The seed of one round of a run: rounds are independent, so one round can be replayed alone.
inline uint64_t RoundSeed(uint64_t seed, uint32_t round) {
  FuzzRandom mix(seed ^ (0xD1B54A32D192ED03ull * (static_cast<uint64_t>(round) + 1)));
  return mix.Next();
}

}  // namespace vanu_fuzz
