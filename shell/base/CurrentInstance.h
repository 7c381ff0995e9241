#pragma once
// CurrentInstance<T>: the one object that answers for an interface of the shell while it lives, found by the lower
// floors that cannot know its class. The implementation makes itself current and gives the place up when it goes
// (only if it still holds it: a newer one may already have taken over). Read from other threads as well.
//
//   class DocumentHost : public CurrentInstance<DocumentHost> { ... };
//   if (DocumentHost* host = DocumentHost::Current()) host->CancelPending3DClicks();

#include <atomic>

template <typename T>
class CurrentInstance {
public:
    static T* Current() { return current_.load(); }

protected:
    CurrentInstance() = default;
    ~CurrentInstance() = default;
    static void SetCurrent(T* instance) { current_.store(instance); }
    static void Forget(const T* instance)
    {
        T* expected = const_cast<T*>(instance);
        current_.compare_exchange_strong(expected, nullptr);
    }

private:
    static inline std::atomic<T*> current_{nullptr};
};
