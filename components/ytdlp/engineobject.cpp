// The shared part of the engine's objects.
#include "components/ytdlp/engineobject.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "components/ytdlp/coverpicture.h"

namespace {

// yt-dlp's words for a request that could not be made, as opposed to a site's refusal.
bool IsConnectionFailure(const std::string& reason) {
    // A plain substring search: any one of these phrases anywhere in the reason counts as a
    // connection failure.
    for (const char* sign :
         {"urlopen error", "Connection refused", "timed out", "Tunnel connection failed",
          "Name or service not known", "Temporary failure in name resolution", "Connection reset",
          "Remote end closed connection", "Unable to connect to proxy"})
        if (reason.find(sign) != std::string::npos)
            return true;
    return false;
}

} // namespace

// With no override, cancel stays 0, so FireCancelled always returns false.
void CYtdlpObjectBase::Fire(std::int32_t, std::int16_t*) {}

// cancel starts at 0, and a handler that sets it to anything else cancels.
bool CYtdlpObjectBase::FireCancelled(std::int32_t value) {
    std::int16_t cancel = 0;
    Fire(value, &cancel);
    return cancel != 0;
}

HRESULT CYtdlpObjectBase::SetProxy(BSTR proxyName) noexcept {
    return AtEngineBoundary([&] {
        // A null BSTR reads as empty, which removes the proxy for later runs and fetches.
        m_strProxy = WideToUtf8(proxyName ? WideStringView(proxyName) : WideStringView());
        return S_OK;
    });
}

HRESULT CYtdlpObjectBase::GetErrorBox(BSTR* pVal) noexcept {
    return AtEngineBoundary([&] {
        if (!pVal)
            return E_POINTER;
        *pVal = SysAllocString(WideStringView(m_strErrorBox));
        return *pVal ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT CYtdlpObjectBase::GetEngineProgram(BSTR* path, BSTR* version) noexcept {
    return AtEngineBoundary([&] {
        // Both outputs are nulled first so the caller never frees an uninitialised pointer after a
        // failure.
        if (!path || !version)
            return E_POINTER;
        *path = nullptr;
        *version = nullptr;
        const YtdlpProgram program = FindYtdlp();
        // If either copy fails, the path is freed and nulled. The version is left null too, either
        // because its copy failed or because it was never attempted.
        if (FAILED(ReturnUtf8(program.path, path)) ||
            FAILED(ReturnUtf8(program.Usable() ? program.version : program.problem, version))) {
            SysFreeString(*path);
            *path = nullptr;
            return E_OUTOFMEMORY;
        }
        // Both strings are returned even when the program is unusable: the version slot then
        // carries the problem text, alongside VD_E_CONNECT.
        return program.Usable() ? S_OK : VD_E_CONNECT;
    });
}

YtdlpRunResult CYtdlpObjectBase::Run(std::vector<std::string> arguments, const std::int32_t& tickValue,
                                     const std::function<bool(const std::string&)>& onProgress) {
    if (!m_strProxy.empty()) {
        const bool hasScheme = m_strProxy.find("://") != std::string::npos;
        arguments.insert(arguments.begin(), {"--proxy", hasScheme ? m_strProxy : "http://" + m_strProxy});
    }
    YtdlpRunObserver observer;
    observer.onProgress = onProgress;
    // tickValue is captured by reference, so each tick fires whatever value the caller holds at
    // that moment. The referent must outlive the run.
    observer.onTick = [this, &tickValue] { return FireCancelled(tickValue); };
    return RunYtdlp(FindYtdlp(), arguments, observer);
}

HRESULT CYtdlpObjectBase::ResultOf(const YtdlpRunResult& run) {
    // The error text is replaced with the run's reason on every call, whatever the outcome.
    m_strErrorBox = Utf8ToWide(run.reason);
    switch (run.outcome) {
    case YtdlpOutcome::Finished:
        return S_OK;
    case YtdlpOutcome::Cancelled:
        return VD_E_CANCELLED;
    case YtdlpOutcome::Failed:
        // A failed run is split by its reason text into a connection failure or a site's refusal.
        return IsConnectionFailure(run.reason) ? VD_E_CONNECT : VD_E_SITEERROR;
    case YtdlpOutcome::NotStarted:
    case YtdlpOutcome::Killed:
    case YtdlpOutcome::Stalled:
        // A run that never started, was killed or stalled falls through to the connection error
        // below.
        break;
    }
    return VD_E_CONNECT;
}

HRESULT CYtdlpObjectBase::Resolve(const std::string& url, Resolution* resolution) {
    // The cache key is the pair of address and proxy, so a change of proxy resolves again. A cache
    // hit fires nothing.
    if (std::optional<Resolution> kept = FindResolution(url, m_strProxy)) {
        *resolution = std::move(*kept);
        return S_OK;
    }
    // Fires 0 once so that a handler can cancel before yt-dlp is started.
    if (FireCancelled(0))
        return VD_E_CANCELLED;
    // Run takes the tick value by reference, so a named constant is needed. Every tick of this run
    // fires 0.
    const std::int32_t nothingYet = 0;
    const YtdlpRunResult run =
        Run({"-J", "--flat-playlist", "--no-warnings", "-f", "bestaudio/best", "--", url}, nothingYet);
    if (const HRESULT hr = ResultOf(run); hr != S_OK)
        return hr;
    std::optional<MediaInfo> info = ParseMediaInfo(run.output);
    if (!info) {
        m_strErrorBox = u"yt-dlp gave no description of " + Utf8ToWide(url);
        return VD_E_SITEERROR;
    }
    resolution->json = run.output;
    resolution->info = std::move(*info);
    // Only runs that parsed are cached, so a failure is retried on the next call.
    KeepResolution(url, m_strProxy, *resolution);
    return S_OK;
}

HRESULT CYtdlpObjectBase::FetchCover(const std::string& url, std::vector<std::uint8_t>* bytes) {
    // An empty address leaves the error text as it was.
    if (url.empty())
        return VD_E_SITEERROR;
    std::string failure;
    const CoverFetch fetched = FetchCoverPicture(
        url, m_strProxy, [this](std::int32_t percent) { return FireCancelled(percent); }, bytes, &failure);
    if (fetched == CoverFetch::Cancelled)
        return VD_E_CANCELLED;
    if (fetched == CoverFetch::Failed) {
        m_strErrorBox = Utf8ToWide(failure);
        // Every fetch failure, an oversized picture included, is reported as a connection error.
        return VD_E_CONNECT;
    }
    if (!MakeCoverPlayable(bytes)) {
        m_strErrorBox = Utf8ToWide("the picture " + url + " cannot be decoded");
        return VD_E_SITEERROR;
    }
    return S_OK;
}

HRESULT CYtdlpObjectBase::SaveCoverTo(const std::string& url, const char* fileName) {
    std::vector<std::uint8_t> bytes;
    if (const HRESULT hr = FetchCover(url, &bytes); hr != S_OK)
        return hr;
    // The file name comes in the thread's ANSI code page and is converted to UTF-8 for the path.
    // trunc replaces any earlier contents.
    std::ofstream file(Utf8FromAnsi(fileName), std::ios::binary | std::ios::trunc);
    if (!file)
        return VD_S_FILEERROR;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    // The stream is checked after close, so failures while writing or flushing also count.
    return file ? S_OK : VD_S_FILEERROR;
}

HRESULT CYtdlpObjectBase::ReturnCover(const std::string& url, VARIANT* pVal) {
    if (!pVal)
        return E_POINTER;
    // Initialised first so that the VARIANT is valid on every return path.
    VariantInit(pVal);
    std::vector<std::uint8_t> bytes;
    HRESULT hr = S_OK;
    // hr changes only when MakeByteArrayVariant is called. When FetchCover fails or there are no
    // bytes, the result is S_OK with a VT_NULL value.
    if (FetchCover(url, &bytes) == S_OK && !bytes.empty() &&
        SUCCEEDED(hr = MakeByteArrayVariant(bytes.data(), bytes.size(), pVal)))
        return S_OK;
    pVal->vt = VT_NULL;
    return hr;
}

bool IsWebAddress(const std::string& text) {
    const auto startsWith = [&](const char* scheme) {
        const std::size_t n = std::char_traits<char>::length(scheme);
        if (text.size() <= n)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i])
                return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string Utf8FromAnsi(const char* text) {
    // A null argument gives an empty string.
    return text ? WideToUtf8(NarrowToWide(text, CP_THREAD_ACP)) : std::string();
}

HRESULT ReturnUtf8(const std::string& text, BSTR* pVal) {
    if (!pVal)
        return E_POINTER;
    *pVal = SysAllocString(WideStringView(Utf8ToWide(text)));
    return *pVal ? S_OK : E_OUTOFMEMORY;
}
