// The entry points of a component library that serves one class: its class object,
// unloading, and registration of the class with its type library.
#pragma once

#include <string>

#include "platform/com/classregistration.h"
#include "platform/com/componentfactory.h"
#include "platform/com/runtime.h"

template <class T> class CSingleClassServer {
public:
    CSingleClassServer(const ClassRegistration& registration, const TypeLibraryDescription& (*typeLibrary)())
        : m_registration(registration), m_typeLibrary(typeLibrary) {}

    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) noexcept {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (clsid != m_registration.clsid)
            return CLASS_E_CLASSNOTAVAILABLE;
        return m_factory.QueryInterface(riid, ppv);
    }

    /// addressInModule: any function of the library, whose file the entries name as server.
    HRESULT Register(const void* addressInModule) noexcept {
        try {
            const std::string modulePath = ModulePathOf(addressInModule);
            HRESULT hr = RegisterClassEntries(m_registration, modulePath);
            if (SUCCEEDED(hr))
                hr = RegisterTypeLib(m_typeLibrary(), modulePath);
            return hr;
        } catch (...) {
            return E_FAIL; // nothing leaves the library as an exception
        }
    }

    HRESULT Unregister() noexcept {
        try {
            const HRESULT classes = UnregisterClassEntries(m_registration);
            const HRESULT library = UnRegisterTypeLib(m_typeLibrary());
            return FAILED(classes) ? classes : library;
        } catch (...) {
            return E_FAIL;
        }
    }

private:
    const ClassRegistration& m_registration;
    const TypeLibraryDescription& (*m_typeLibrary)();
    CComponentFactory<T, Aggregation::Refused> m_factory;
};
