// Holds one reference to a Direct3D object for a test and releases it at the end,
// so an assertion that stops a test early leaks nothing.
#pragma once

#include <utility>

namespace tessary_test {

template <class T>
class ComRef {
public:
    ComRef() = default;
    explicit ComRef(T* object) : object_(object) {}
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // The place for an out-parameter; drops what was held before.
    T** out() {
        Reset();
        return &object_;
    }
    // Releases the reference now and returns the count the object reports.
    unsigned long Release() { return object_ ? std::exchange(object_, nullptr)->Release() : 0; }
    // Drops what was held and holds `object` (whose reference the caller hands over).
    void Reset(T* object = nullptr) {
        if (T* old = std::exchange(object_, object)) old->Release();
    }

private:
    T* object_ = nullptr;
};

}  // namespace tessary_test
