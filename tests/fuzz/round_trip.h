#pragma once

// The settings file's round trip under arbitrary bytes, shared by the fuzzer and its
// regression test.

#include <string>
#include <string_view>

namespace fuzz {

// Takes `bytes` as the settings file of a program in `dir` (CP932, ending in a separator),
// then loads, saves, loads again over a record that differs in every field, and saves again.
// Returns what went wrong, or nothing when the written form is a fixed point: the second file
// is byte-identical to the first and the second read gives back the record of the first save.
std::string round_trip_problem(std::string_view bytes, const std::string& dir);

}  // namespace fuzz
