#include "preview/Heights.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace preview {

namespace {

// Copies below this many bytes stay on the calling thread: starting threads
// costs more than they save.
constexpr std::size_t kBytesForHelpers = std::size_t{1} << 20;
constexpr int kMostHelpers = 7;
// Parts of whole pages, so that no two threads take on the same page.
constexpr std::size_t kPartAlignment = 4096 / sizeof(float);

void CopyShared(const float* from, float* to, std::size_t count) {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const int helpers = count * sizeof(float) < kBytesForHelpers ? 0 : std::clamp(cores - 1, 0, kMostHelpers);
  if (helpers == 0) {
    std::memcpy(to, from, count * sizeof(float));
    return;
  }
  const std::size_t parts = static_cast<std::size_t>(helpers) + 1;
  const std::size_t part = (count / parts + kPartAlignment) / kPartAlignment * kPartAlignment;
  auto copy = [&](std::size_t k) {
    const std::size_t first = std::min(count, k * part), last = std::min(count, first + part);
    if (first < last) std::memcpy(to + first, from + first, (last - first) * sizeof(float));
  };
  std::vector<std::thread> threads;
  threads.reserve(parts - 1);
  std::size_t k = 1;
  try {
    for (; k < parts; ++k) threads.emplace_back(copy, k);
  } catch (const std::system_error&) {
    // Without more threads this one copies the parts left.
  }
  for (std::size_t rest = k; rest < parts; ++rest) copy(rest);
  copy(0);
  for (std::thread& t : threads) t.join();
}

}  // namespace

void Heights::Resize(std::size_t count) {
  if (count == size_) return;
  data_.reset();
  size_ = 0;
  data_.reset(new float[count]);
  size_ = count;
}

Heights& Heights::operator=(const Heights& other) {
  if (this == &other) return *this;
  Resize(other.size_);
  if (size_ > 0) CopyShared(other.data_.get(), data_.get(), size_);
  return *this;
}

void Heights::assign(std::size_t count, float value) {
  Resize(count);
  std::fill(data_.get(), data_.get() + count, value);
}

}  // namespace preview
