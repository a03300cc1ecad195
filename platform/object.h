// The framework's root object: a runtime-class record per class (its name, size, base and a creation
// function), so objects can be made from the record and asked what they are.
#pragma once

class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class, or null when the class cannot be created by its record.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
  public:
    static const CRuntimeClass classCObject;

    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    virtual ~CObject() = default;
    // Objects here store nothing in documents.
    virtual void Serialize() {}

    bool IsKindOf(const CRuntimeClass* runtimeClass) const {
        return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
    }
};

#define RUNTIME_CLASS(name) (&name::class##name)

#define DECLARE_DYNCREATE(name)                                                                              \
  public:                                                                                                    \
    static const CRuntimeClass class##name;                                                                  \
    const CRuntimeClass* GetRuntimeClass() const override;                                                   \
    static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(name, base)                                                                      \
    CObject* name::CreateObject() {                                                                          \
        return new name;                                                                                     \
    }                                                                                                        \
    const CRuntimeClass name::class##name = {#name, static_cast<int>(sizeof(name)), &name::CreateObject,     \
                                             RUNTIME_CLASS(base)};                                           \
    const CRuntimeClass* name::GetRuntimeClass() const {                                                     \
        return &name::class##name;                                                                           \
    }
