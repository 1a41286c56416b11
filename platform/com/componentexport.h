// The four entry points of a component library, exported with C linkage by name.
#pragma once

#include "platform/com/unknown.h"

#define COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

COMPONENT_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
COMPONENT_EXPORT HRESULT DllCanUnloadNow();
COMPONENT_EXPORT HRESULT DllRegisterServer();
COMPONENT_EXPORT HRESULT DllUnregisterServer();
