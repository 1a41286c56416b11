// Registration of type libraries under HKEY_CLASSES_ROOT\TypeLib and \Interface.
#include <cstdio>

#include "platform/com/classesroot.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"

namespace {

// Formats the version as hexadecimal "major.minor", e.g. major 1 and minor 10 give "1.a".
// Registration and unregistration both build their paths with it, so the two keys match.
std::u16string VersionText(const TypeLibraryDescription& library) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%x.%x", library.majorVersion, library.minorVersion);
    return Utf8ToWide(buffer);
}

// True only when the key opens and has neither subkeys nor values. A key that cannot be opened
// counts as not empty, so the caller leaves it alone.
bool KeyIsEmpty(const std::u16string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    WideString name;
    DWORD type;
    // Values are enumerated only when the first subkey lookup already found none.
    const bool empty = RegEnumKeyExW(key, 0, &name) == ERROR_NO_MORE_ITEMS &&
                       RegEnumValueW(key, 0, &name, &type) == ERROR_NO_MORE_ITEMS;
    RegCloseKey(key);
    return empty;
}

} // namespace

HRESULT RegisterTypeLib(const TypeLibraryDescription& library, const std::string& modulePath) {
    const std::u16string libid = GuidToWideString(library.libid);
    const std::u16string base = u"TypeLib\\" + libid + u"\\" + VersionText(library);
    const std::u16string module = Utf8ToWide(modulePath);
    // The help folder is the module path up to its last '/'. With no slash, rfind gives npos and
    // substr keeps the whole path.
    std::u16string helpDir = module.substr(0, module.rfind(u'/'));
    const std::u16string flags = u"0";
    char lcid[16];
    // The locale id goes into the path as hexadecimal without leading zeros, e.g. 0x409 becomes
    // "409".
    std::snprintf(lcid, sizeof lcid, "%x", library.lcid);
    // All four writes run, left to right, while the list is built, before any result is checked.
    // The loop then returns the first failing HRESULT in that order.
    for (HRESULT hr :
         {WriteClassesRootKey(base, &library.name), WriteClassesRootKey(base + u"\\FLAGS", &flags),
          WriteClassesRootKey(base + u"\\HELPDIR", &helpDir),
          WriteClassesRootKey(base + u"\\" + Utf8ToWide(lcid) + u"\\linux", &module)})
        if (FAILED(hr))
            return hr;
    // Every interface of the library gets this same fixed class id as its proxy-stub.
    const std::u16string dispatchProxy = u"{00020420-0000-0000-C000-000000000046}";
    const std::u16string version = VersionText(library);
    for (const InterfaceDescription* iface : library.interfaces) {
        const std::u16string path = u"Interface\\" + GuidToWideString(iface->iid);
        // The last two writes go to the same TypeLib subkey: the libid as its default value and
        // the version as its "Version" value.
        for (HRESULT hr : {WriteClassesRootKey(path, &iface->name),
                           WriteClassesRootKey(path + u"\\ProxyStubClsid32", &dispatchProxy),
                           WriteClassesRootKey(path + u"\\TypeLib", &libid),
                           WriteClassesRootKey(path + u"\\TypeLib", &version, u"Version")})
            if (FAILED(hr))
                return hr;
    }
    return S_OK;
}

HRESULT UnRegisterTypeLib(const TypeLibraryDescription& library) {
    const std::u16string libPath = u"TypeLib\\" + GuidToWideString(library.libid);
    // Only this version's subtree is removed; results of the deletions are not checked and the
    // function returns S_OK.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (libPath + u"\\" + VersionText(library)).c_str());
    // The libid key itself goes only once no other version, subkey or value is left under it.
    if (KeyIsEmpty(libPath))
        RegDeleteKeyW(HKEY_CLASSES_ROOT, libPath.c_str());
    // Interface keys are deleted whether or not another library version also registered them.
    for (const InterfaceDescription* iface : library.interfaces)
        RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"Interface\\" + GuidToWideString(iface->iid)).c_str());
    return S_OK;
}
