#include "core/collection_extensions.h"

#include "runtime/random.h"

#include "runtime/random.h"

namespace Vantor {

int RandomRange(int minInclusive, int maxExclusive) {
  return Runtime::Random::Range(minInclusive, maxExclusive);
}

}  // namespace Vantor
