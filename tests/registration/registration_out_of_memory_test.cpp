// DllRegisterServer and DllUnregisterServer of the module code linked into this program when an
// allocation of the C++ library fails: each allocation in turn is made to fail once (this
// program replaces operator new), and every such run must answer E_OUTOFMEMORY, with nothing
// unwinding out of the export and no half registration left behind.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <climits>
#include <cstdlib>
#include <new>
#include <string>

#include "registration_test_support.h"
#include "vanu_module.h"

namespace {
// The allocation, counted from 1, that fails next; 0 when none is to fail.
long g_failAt = 0;
long g_allocations = 0;
bool g_failed = false;
}  // namespace

void* operator new(std::size_t size) {
  if (g_failAt != 0 && ++g_allocations == g_failAt) {
    g_failed = true;
    throw std::bad_alloc();
  }
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

extern "C" HRESULT WINAPI DllRegisterServer();
extern "C" HRESULT WINAPI DllUnregisterServer();

namespace {

using registration_test::AnyVanuKeyExists;

// Runs `call` with the allocation `n` made to fail; whether that allocation came.
struct Outcome {
  HRESULT result;
  bool failed;
};
template <class Call>
Outcome WithAllocationFailing(long n, Call call) {
  g_allocations = 0;
  g_failed = false;
  g_failAt = n;
  const HRESULT result = call();
  g_failAt = 0;
  return {result, g_failed};
}

class RegistrationOutOfMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    VanuDllMain(GetModuleHandleW(nullptr), DLL_PROCESS_ATTACH);
    registration_test::RemoveVanuRegistration();
  }
  void TearDown() override {
    registration_test::RemoveVanuRegistration();
    CoUninitialize();
  }
};

TEST_F(RegistrationOutOfMemoryTest, EachFailedAllocationAnswersOutOfMemoryAndLeavesNothing) {
  long failures = 0;
  for (long n = 1;; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
    const Outcome run = WithAllocationFailing(n, [] { return DllRegisterServer(); });
    if (!run.failed) {
      EXPECT_EQ(S_OK, run.result) << "a run with no failed allocation registers";
      break;
    }
    ++failures;
    EXPECT_EQ(E_OUTOFMEMORY, run.result);
    EXPECT_FALSE(AnyVanuKeyExists()) << "no half registration";
    if (HasFailure() || n > 100000) break;
  }
  EXPECT_LT(10, failures) << "registration allocates as it reads and parses its scripts";
  EXPECT_TRUE(AnyVanuKeyExists());
}

// Unregistration registers afresh before every run, so it is tried at forty allocations spread
// over a whole run rather than at each.
TEST_F(RegistrationOutOfMemoryTest, AFailedAllocationInUnregistrationAnswersOutOfMemory) {
  ASSERT_EQ(S_OK, DllRegisterServer());
  const Outcome counted = WithAllocationFailing(LONG_MAX, [] { return DllUnregisterServer(); });
  ASSERT_EQ(S_OK, counted.result);
  const long total = g_allocations;
  ASSERT_LT(40, total);
  for (long step = 0; step < 40; ++step) {
    const long n = 1 + step * (total - 1) / 39;
    SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(total) + " fails");
    ASSERT_EQ(S_OK, DllRegisterServer());
    const Outcome run = WithAllocationFailing(n, [] { return DllUnregisterServer(); });
    EXPECT_TRUE(run.failed);
    EXPECT_EQ(E_OUTOFMEMORY, run.result);
    // A later unregistration removes the rest.
    EXPECT_EQ(S_OK, DllUnregisterServer());
    EXPECT_FALSE(AnyVanuKeyExists());
    if (HasFailure()) break;
  }
}

}  // namespace
