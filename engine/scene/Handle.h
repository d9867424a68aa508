// Weak handles to scene objects and components. A handle reads as null once its target is destroyed
// (destruction takes effect at the end of the frame), so game code can always ask "does it still exist".
#pragma once

#include <memory>

namespace engine {

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(const std::shared_ptr<T>& p) : p_(p) {}
    Handle(const std::weak_ptr<T>& p) : p_(p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other) : p_(other.Weak()) {}

    // The target, or null once it has been destroyed.
    T* Get() const { return p_.lock().get(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return !p_.expired(); }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return p_.expired(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() { p_.reset(); }
    const std::weak_ptr<T>& Weak() const { return p_; }

private:
    std::weak_ptr<T> p_;
};

// A handle to a live object or component (anything made shared by the scene); null for null.
template <class T>
Handle<T> HandleTo(T* target) {
    if (!target) return {};
    return Handle<T>(std::static_pointer_cast<T>(target->shared_from_this()));
}

}  // namespace engine
