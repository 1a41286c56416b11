// Writing and removing the registry entries of a creatable class.
#include "platform/com/classregistration.h"

#include <functional>
#include <new>

#include "platform/com/classesroot.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

HRESULT RegisterClassEntries(const ClassRegistration& entry, const std::string& modulePath) noexcept {
    try {
        // Every string is built before the registry is touched, so a bad_alloc while building one
        // ends as E_OUTOFMEMORY with nothing written.
        const std::u16string clsid = GuidToWideString(entry.clsid);
        const std::u16string friendly = entry.friendlyName;
        const std::u16string progId = entry.progId;
        const std::u16string independent = entry.versionIndependentProgId;
        const std::u16string module = Utf8ToWide(modulePath);
        const std::u16string threading = entry.threadingModel;
        const std::u16string libId = GuidToWideString(entry.libid);
        // Without an AppID the string stays empty, and the AppID step below writes nothing.
        const std::u16string appId = entry.appId ? GuidToWideString(*entry.appId) : std::u16string();
        const std::u16string classKey = u"CLSID\\" + clsid;

        // The steps run in this order. The first removes any earlier class key, so subkeys left by
        // a previous registration do not survive; a key that does not exist counts as success.
        const std::function<HRESULT()> steps[] = {
            [&] {
                const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, classKey.c_str());
                return status == ERROR_FILE_NOT_FOUND ? S_OK : HResultFromWin32(status);
            },
            [&] { return WriteClassesRootKey(progId, &friendly); },
            [&] { return WriteClassesRootKey(progId + u"\\CLSID", &clsid); },
            [&] { return WriteClassesRootKey(independent, &friendly); },
            [&] { return WriteClassesRootKey(independent + u"\\CLSID", &clsid); },
            [&] { return WriteClassesRootKey(independent + u"\\CurVer", &progId); },
            [&] { return WriteClassesRootKey(classKey, &friendly); },
            [&] { return entry.appId ? WriteClassesRootKey(classKey, &appId, u"AppID") : S_OK; },
            [&] { return WriteClassesRootKey(classKey + u"\\ProgID", &progId); },
            [&] { return WriteClassesRootKey(classKey + u"\\VersionIndependentProgID", &independent); },
            [&] { return WriteClassesRootKey(classKey + u"\\Programmable"); },
            [&] { return WriteClassesRootKey(classKey + u"\\InprocServer32", &module); },
            [&] {
                // ThreadingModel is a named value on the same InprocServer32 key; the step before
                // set that key's default value to the module path.
                return WriteClassesRootKey(classKey + u"\\InprocServer32", &threading, u"ThreadingModel");
            },
            [&] { return WriteClassesRootKey(classKey + u"\\TypeLib", &libId); },
        };
        // One transaction, so that a registration running at the same time cannot remove the
        // class key between two of these writes. It is committed also after a failed step:
        // the entries written before it stay.
        HRESULT failure = S_OK;
        // The lambda always reports success to the transaction, so a failing step stops the loop
        // but the transaction still commits. The step's own code is carried out through failure.
        const LSTATUS status = RegRunTransaction([&] {
            for (const auto& step : steps) {
                if (failure = step(); FAILED(failure))
                    break;
            }
            return ERROR_SUCCESS;
        });
        // A step's failure takes precedence; otherwise the transaction's status is returned, for
        // example when the commit itself fails.
        if (FAILED(failure))
            return failure;
        return HResultFromWin32(status);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT UnregisterClassEntries(const ClassRegistration& entry) noexcept {
    try {
        HRESULT hr = S_OK;
        // Removal deletes the class key and both ProgID trees without a transaction, and every key
        // is tried even after an earlier one fails.
        for (const std::u16string& key :
             {u"CLSID\\" + GuidToWideString(entry.clsid), std::u16string(entry.progId),
              std::u16string(entry.versionIndependentProgId)}) {
            const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
            // A missing key counts as removed, and only the first real failure is kept in hr.
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && SUCCEEDED(hr))
                hr = HResultFromWin32(status);
        }
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
