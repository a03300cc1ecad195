// Critical sections: recursive locks, usable from the moment they exist (before any explicit initialisation),
// so code that logs early never touches an unconstructed lock.
#pragma once

#include <mutex>

struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};

inline void InitializeCriticalSection(CRITICAL_SECTION*) {}
inline void DeleteCriticalSection(CRITICAL_SECTION*) {}
inline void EnterCriticalSection(CRITICAL_SECTION* cs) {
    cs->mutex.lock();
}
inline void LeaveCriticalSection(CRITICAL_SECTION* cs) {
    cs->mutex.unlock();
}

// Scope guard for the engine's enter/leave pairs.
class CriticalSectionLock {
  public:
    explicit CriticalSectionLock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
    ~CriticalSectionLock() { LeaveCriticalSection(m_cs); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

  private:
    CRITICAL_SECTION* m_cs;
};
