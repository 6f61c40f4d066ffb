// Something that finishes later and is polled on the main thread, for
// example by a routine waiting until it is done.
#pragma once

namespace Runtime {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  // True once the operation has finished, successfully or not. Never goes back to false.
  virtual bool IsDone() const = 0;
};

}  // namespace Runtime
