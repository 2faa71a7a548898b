// SPDX-FileCopyrightText: 2026 the quorbel authors
// SPDX-License-Identifier: MIT
// A growing array of trivially copyable values, on the heap and nowhere
// else: the catalogues' memory. Growth that the system refuses is a false
// result, never an exception or an abort, so that a catalogue too large for
// the machine is a message like any other.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace catalog {

template <typename T>
class GrowingArray {
    static_assert(std::is_trivially_copyable<T>::value, "moved by realloc");

  public:
    GrowingArray() = default;
    ~GrowingArray() { std::free(data_); }
    GrowingArray(const GrowingArray&) = delete;
    GrowingArray& operator=(const GrowingArray&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

    // Room for `count` more values without a further allocation; false when
    // the system has no memory for them, with the array as it was.
    bool reserveMore(std::size_t count) {
        if (count <= capacity_ - size_) return true;
        if (count > kMaxCount - size_) return false;
        std::size_t capacity = capacity_ < 16 ? 16 : capacity_;
        while (capacity - size_ < count) {
            capacity = capacity > kMaxCount / 2 ? kMaxCount : capacity * 2;
        }
        void* grown = std::realloc(data_, capacity * sizeof(T));
        if (grown == nullptr) return false;
        data_ = static_cast<T*>(grown);
        capacity_ = capacity;
        return true;
    }
    bool push(const T& value) {
        if (!reserveMore(1)) return false;
        data_[size_++] = value;
        return true;
    }
    // Appends `count` values; false, with the array as it was, when there is
    // no memory for them.
    bool append(const T* values, std::size_t count) {
        if (!reserveMore(count)) return false;
        if (count > 0) std::memcpy(data_ + size_, values, count * sizeof(T));
        size_ += count;
        return true;
    }
    // Makes the array `count` values long: more values are left
    // uninitialised, fewer are dropped. The memory stays.
    bool resize(std::size_t count) {
        if (count > size_ && !reserveMore(count - size_)) return false;
        size_ = count;
        return true;
    }
    void truncate(std::size_t count) {
        if (count < size_) size_ = count;
    }
    // Gives back the room past the last value; where the system will not,
    // the array stays as it was, which is no fault.
    void shrinkToFit() {
        if (size_ == 0 || size_ == capacity_) return;
        void* shrunk = std::realloc(data_, size_ * sizeof(T));
        if (shrunk == nullptr) return;
        data_ = static_cast<T*>(shrunk);
        capacity_ = size_;
    }
    // Hands the memory over to the caller, who frees it; the array is left
    // empty.
    T* detach() {
        T* data = data_;
        data_ = nullptr;
        size_ = capacity_ = 0;
        return data;
    }
    // Gives the memory back.
    void release() {
        std::free(data_);
        data_ = nullptr;
        size_ = capacity_ = 0;
    }

  private:
    static constexpr std::size_t kMaxCount = static_cast<std::size_t>(-1) / sizeof(T);

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace catalog
