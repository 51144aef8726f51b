// The C++ library keeps the state of its function statics and of each thread's exceptions, and
// reads the steady clock, through winpthread's locks, once-only calls, emulated thread-local
// storage and clocks: about 30 KB of the program. The same here over the system's own critical
// section, thread slots and performance counter.

#include <windows.h>

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>

namespace {

INIT_ONCE made_once = INIT_ONCE_STATIC_INIT;
CRITICAL_SECTION statics_lock;
DWORD exceptions_slot = TLS_OUT_OF_INDEXES;

BOOL CALLBACK make_state(PINIT_ONCE, PVOID, PVOID*) {
  InitializeCriticalSection(&statics_lock);
  exceptions_slot = TlsAlloc();
  return exceptions_slot != TLS_OUT_OF_INDEXES;
}

void make_state_once() {
  if (!InitOnceExecuteOnce(&made_once, make_state, nullptr, nullptr)) std::abort();
}

// The guard's first byte says the static is made: the compiler reads it before calling here.
char* made(__cxxabiv1::__guard* guard) { return reinterpret_cast<char*>(guard); }

// The library's record of a thread's exceptions: those caught and not yet finished, and the
// count of those thrown and not yet caught.
struct ThreadExceptions {
  void* caught;
  unsigned int uncaught;
};

}  // namespace

namespace __cxxabiv1 {

// Re-entered when one static's making needs another's.
extern "C" int __cxa_guard_acquire(__guard* guard) {
  make_state_once();
  EnterCriticalSection(&statics_lock);
  if (__atomic_load_n(made(guard), __ATOMIC_ACQUIRE) == 0) return 1;
  LeaveCriticalSection(&statics_lock);
  return 0;
}

extern "C" void __cxa_guard_release(__guard* guard) noexcept {
  __atomic_store_n(made(guard), 1, __ATOMIC_RELEASE);
  LeaveCriticalSection(&statics_lock);
}

extern "C" void __cxa_guard_abort(__guard*) noexcept { LeaveCriticalSection(&statics_lock); }

extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept {
  make_state_once();
  auto* own = static_cast<ThreadExceptions*>(TlsGetValue(exceptions_slot));
  if (own == nullptr) {
    // Kept for the thread's life: a thread that has thrown once is likely to throw again.
    own = static_cast<ThreadExceptions*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ThreadExceptions)));
    if (own == nullptr || !TlsSetValue(exceptions_slot, own)) std::abort();
  }
  return reinterpret_cast<__cxa_eh_globals*>(own);
}

extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept { return __cxa_get_globals(); }

}  // namespace __cxxabiv1

namespace std::chrono {
inline namespace _V2 {

steady_clock::time_point steady_clock::now() noexcept {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  // In two parts, so that the product does not overflow after days of running.
  const long long whole = count.QuadPart / frequency.QuadPart;
  const long long part = count.QuadPart % frequency.QuadPart;
  return time_point(duration(whole * 1000000000 + part * 1000000000 / frequency.QuadPart));
}

}  // namespace _V2
}  // namespace std::chrono
