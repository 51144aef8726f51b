// What every native window test needs first: the process set up as the program sets it up.

#include <gtest/gtest.h>

#include "win32/program.h"

namespace {

class Environment final : public ::testing::Environment {
 public:
  void SetUp() override { ui::win32::init_program(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace
