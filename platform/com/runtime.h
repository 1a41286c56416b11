// Creating objects by class identifier: per-thread initialisation, in-process servers
// found through HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, and ProgID lookup.
#pragma once

#include <string>

#include "platform/com/classfactory.h"
#include "platform/com/typedescription.h"

using CLSCTX = std::uint32_t;
inline constexpr CLSCTX CLSCTX_INPROC_SERVER = 0x1;
inline constexpr CLSCTX CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr CLSCTX CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr CLSCTX CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr CLSCTX CLSCTX_SERVER = 0x15;
inline constexpr CLSCTX CLSCTX_ALL = 0x17;

inline constexpr std::uint32_t COINIT_APARTMENTTHREADED = 0x2;

/// Initialises the runtime on the calling thread: S_OK the first time, S_FALSE when the
/// thread was initialised already (each call needs its CoUninitialize).
HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, std::uint32_t flags);
void CoUninitialize();

/// The class object of an in-process server. REGDB_E_CLASSNOTREG when the class has no
/// InprocServer32 entry, CO_E_DLLNOTFOUND when its library cannot be loaded,
/// CO_E_ERRORINDLL when it has no DllGetClassObject, CO_E_NOTINITIALIZED before CoInitialize.
HRESULT CoGetClassObject(REFCLSID clsid, CLSCTX context, void* reserved, REFIID riid, void** ppv);
/// Creates an object through its class object. Only in-process servers exist here, so
/// any context that includes CLSCTX_INPROC_SERVER is served that way.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, CLSCTX context, REFIID riid, void** ppv);
/// Unloads the libraries whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();

/// The class of a ProgID ("Vidrake.HttpVideoDownload"), following CurVer when present.
/// CO_E_CLASSSTRING for an unknown ProgID.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

/// The running-object lookup: no object registers as running on this platform, so it
/// always answers MK_E_UNAVAILABLE.
HRESULT GetActiveObject(REFCLSID clsid, void* reserved, IUnknown** unknown);

/// Writes HKEY_CLASSES_ROOT\TypeLib\{libid}\major.minor with the library's name, its
/// file (key "0\linux") and FLAGS/HELPDIR, and an Interface\{iid} entry per interface.
HRESULT RegisterTypeLib(const TypeLibraryDescription& library, const std::string& modulePath);
/// Removes what RegisterTypeLib wrote (the version key, the TypeLib\{libid} key when
/// empty afterwards, and the interface entries).
HRESULT UnRegisterTypeLib(const TypeLibraryDescription& library);

/// Full path of the shared object that contains address (a function or object of it).
std::string ModulePathOf(const void* address);

/// The signatures of the entry points every component library exports.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
