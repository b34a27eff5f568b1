#pragma once

#include <atomic>

// Process-wide access to a platform service with a test seam and no public setter.
// Service<T>::Get() returns the instance installed by the innermost ScopedInstance<T>,
// or the real implementation (Service<T>::Default(), defined beside that implementation).
template <class T>
struct Service {
    static T& Get()
    {
        T* installed = Slot().load(std::memory_order_acquire);
        return installed ? *installed : Default();
    }
    static T& Default();
    static std::atomic<T*>& Slot()
    {
        static std::atomic<T*> slot{nullptr};
        return slot;
    }
};

// Installs `instance` as T::Get() for the scope's lifetime and then puts back
// whatever was there before. Scopes must nest.
template <class T>
class ScopedInstance {
public:
    explicit ScopedInstance(T& instance) : m_previous(Service<T>::Slot().exchange(&instance)) {}
    ~ScopedInstance() { Service<T>::Slot().store(m_previous); }
    ScopedInstance(const ScopedInstance&) = delete;
    ScopedInstance& operator=(const ScopedInstance&) = delete;

private:
    T* m_previous;
};
