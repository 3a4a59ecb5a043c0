#pragma once
// Weak references between scene objects and components. Every object and
// component owns a lifetime token; a handle reads as empty as soon as the
// token is gone, so no reference outlives what it points at.
#include <memory>

namespace talmesa {

class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    std::weak_ptr<char> watch() const { return token_; }
    void end() { token_.reset(); }
    bool alive() const { return token_ != nullptr; }

private:
    std::shared_ptr<char> token_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // Anything with a `lifetime()` (objects and components) can be watched.
    template <class U>
        requires requires(const U& u) { u.lifetime(); }
    Handle(U* target) {  // NOLINT: implicit on purpose, handles are assigned from pointers
        if (target) {
            ptr_ = target;
            token_ = target->lifetime().watch();
        }
    }
    template <class U>
        requires requires(const U& u) { u.lifetime(); }
    Handle(U& target) : Handle(&target) {}
    template <class U>
    Handle(const Handle<U>& other) : ptr_(other.ptr_), token_(other.token_) {}

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() { *this = Handle(); }

private:
    template <class U>
    friend class Handle;
    T* ptr_ = nullptr;
    std::weak_ptr<char> token_;
};

}  // namespace talmesa
