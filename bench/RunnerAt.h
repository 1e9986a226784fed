#pragma once
// The characters' runner for the level benchmarks that move the runner by hand: it stands at the
// stage's x (read at each question); the rest is the characters' own.
#include "Characters/RunnerService.h"

class RunnerAt : public RunnerService {
 public:
  explicit RunnerAt(const float& x) : x_(x) {}
  bool X(float& x) const override {
    x = x_;
    return true;
  }

 private:
  const float& x_;
};
