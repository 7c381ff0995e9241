#pragma once
// The heights of a height field's cells. Copying a whole stock's heights (the
// picture's own copy, taken at the first refresh after a new stock) shares
// the copy out to threads: it writes into memory the system has not handed
// over yet, and taking on its pages one by one is most of its time, which the
// reading thread would otherwise spend alone while the cuts wait.

#include <cstddef>
#include <memory>
#include <utility>

namespace preview {

class Heights {
 public:
  Heights() = default;
  Heights(const Heights& other) { *this = other; }
  Heights& operator=(const Heights& other);
  // A moved-from one is empty (its size goes with its room).
  Heights(Heights&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  Heights& operator=(Heights&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  // count heights, each value.
  void assign(std::size_t count, float value);
  std::size_t size() const { return size_; }
  float* data() { return data_.get(); }
  const float* data() const { return data_.get(); }
  float& operator[](std::size_t k) { return data_[k]; }
  float operator[](std::size_t k) const { return data_[k]; }

 private:
  // Room for count heights, left as it is when it has that size already (a
  // new room is not cleared: every height is written before it is read).
  void Resize(std::size_t count);

  std::unique_ptr<float[]> data_;
  std::size_t size_ = 0;
};

}  // namespace preview
