// Class factories and the object map of the library's two classes.
#include "resolver/com/classfactory.h"

#include "resolver/com/httpvideodownloadobject.h"
#include "resolver/com/youtubeplaylistobject.h"

// Ties the class to the functions that build its interface and class descriptions and to its event
// interface's identifier; the object template receives it as a template argument.
const ComponentClassInfo HttpVideoDownloadInfo{&HttpVideoDownloadDescription, &HttpVideoDownloadClass,
                                               DIID__IHttpVideoDownloadEvents};
const ComponentClassInfo YoutubePlayListInfo{&YoutubePlayListDescription, &YoutubePlayListClass,
                                             DIID__IYoutubePlayListEvents};

namespace {

// Creates one object and hands out the requested interface through the object's own non-delegating
// IUnknown, so an aggregated object answers for itself rather than for the outer object.
template <class Object> HRESULT CreateObject(IUnknown* outer, REFIID riid, void** ppv) {
    auto* object = new (std::nothrow) Object(outer);
    if (!object)
        return E_OUTOFMEMORY;
    IUnknown* inner = object->NonDelegatingUnknown();
    // The temporary reference keeps the object alive through QueryInterface; after the Release
    // below, only the reference QueryInterface handed out remains.
    inner->AddRef();
    const HRESULT hr = inner->QueryInterface(riid, ppv);
    inner->Release(); // frees the object when the query failed
    return hr;
}

// Both factories are static-storage objects bound to their class's creator; FindClassFactory hands
// out their addresses.
CVidrakeClassFactory g_videoFactory(&CreateObject<CHttpVideoDownloadObject>);
CVidrakeClassFactory g_playListFactory(&CreateObject<CYoutubePlayListObject>);

} // namespace

CVidrakeClassFactory* FindClassFactory(REFCLSID clsid) {
    if (clsid == CLSID_CHttpVideoDownload)
        return &g_videoFactory;
    if (clsid == CLSID_CYoutubePlayList)
        return &g_playListFactory;
    return nullptr;
}

HRESULT CVidrakeClassFactory::QueryInterface(REFIID riid, void** ppv) noexcept {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The factories are static; a reference to one keeps the library loaded.
ULONG CVidrakeClassFactory::AddRef() noexcept {
    // The value returned is the module's lock count after the change, plus one; nothing is freed
    // when it falls, since the factory is static.
    return static_cast<ULONG>(VidrakeModule().Lock() + 1);
}
ULONG CVidrakeClassFactory::Release() noexcept {
    return static_cast<ULONG>(VidrakeModule().Unlock() + 1);
}

HRESULT CVidrakeClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv) noexcept {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // An aggregated object can only hand its own IUnknown to the outer object.
    if (outer && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    // Objects are created one at a time under the module's critical section.
    std::lock_guard lock(VidrakeModule().CriticalSection());
    return m_creator(outer, riid, ppv);
}

HRESULT CVidrakeClassFactory::LockServer(BOOL lock) noexcept {
    if (lock)
        VidrakeModule().Lock();
    else
        VidrakeModule().Unlock();
    return S_OK;
}
