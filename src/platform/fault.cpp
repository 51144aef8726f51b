// The fault seam's plan and its count of the calls.

#include <optional>

#include "platform/fault.h"

namespace platform {

namespace fault {
namespace {

struct State {
  bool active = false;  // the one flag an unused seam costs
  std::optional<Plan> plan;
  int count = 0;
  std::vector<Call>* calls = nullptr;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

void inject(const Plan& plan) {
  state().plan = plan;
  state().count = 0;
  state().active = true;
}

void clear() { state() = State{}; }

void record(std::vector<Call>* calls) {
  state().calls = calls;
  state().active = state().plan.has_value() || calls != nullptr;
}

}  // namespace fault

int detail::injected(fault::Call call) {
  fault::State& s = fault::state();
  if (!s.active) return 0;
  if (s.calls != nullptr) s.calls->push_back(call);
  if (!s.plan || s.plan->call != call) return 0;
  ++s.count;
  const bool hit =
      s.count >= s.plan->nth && (s.plan->from_then_on || s.count < s.plan->nth + s.plan->times);
  if (hit && s.plan->on_failure) s.plan->on_failure();
  return hit ? s.plan->error : 0;
}

}  // namespace platform
