#pragma once

// The fault seam: tests make the file calls fail through it.

#include <functional>
#include <vector>

namespace platform {

// A seam through which tests make the file calls fail: the N-th call of a kind, or every one
// from it on, returns the given error instead of reaching the system. Unused, it costs one
// test of a flag per call.
namespace fault {
enum class Call { open_read, read, create, write, sync, close, rename, sync_dir };
struct Plan {
  Call call;
  int nth;  // counted from 1 since the plan was made
  int error;
  bool from_then_on = false;
  int times = 1;  // how many calls in a row fail, from the nth on (unless from_then_on)
  std::function<void()> on_failure = nullptr;  // runs as each planned failure is given
};
void inject(const Plan& plan);  // replaces any earlier plan and restarts the counts
void clear();
// Records every call, failed or not, into `calls` until clear(); nullptr stops recording.
void record(std::vector<Call>* calls);
}  // namespace fault

namespace detail {
// 0, or the error that the fault seam gives this call.
int injected(fault::Call call);

// A primitive call through the fault seam: what the seam gives, or what the system says.
template <class Op>
int attempt(fault::Call call, Op&& op) {
  const int planted = injected(call);
  return planted != 0 ? planted : op();
}
}  // namespace detail

}  // namespace platform
