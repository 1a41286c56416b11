// What the engine's video and playlist object share: the proxy, the error text, yt-dlp's
// resolution of an address with Progress kept alive meanwhile, covers, the mapping from
// how a run ended to result codes, and the program report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/ytdlp/resolutioncache.h"
#include "components/ytdlp/ytdlprun.h"
#include "interfaces/vidrakeinterfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/text/text.h"

class CYtdlpObjectBase {
public:
    CYtdlpObjectBase() = default;
    virtual ~CYtdlpObjectBase() = default;
    CYtdlpObjectBase(const CYtdlpObjectBase&) = delete;
    CYtdlpObjectBase& operator=(const CYtdlpObjectBase&) = delete;

    /// The progress target; does nothing here, the component class raises Progress.
    virtual void Fire(std::int32_t value, std::int16_t* cancel);

    HRESULT SetProxy(BSTR proxyName) noexcept;
    /// yt-dlp's reason for the last failure ("" after success).
    HRESULT GetErrorBox(BSTR* pVal) noexcept;
    /// The yt-dlp found on the PATH and its version (ISiteEngineInfo).
    HRESULT GetEngineProgram(BSTR* path, BSTR* version) noexcept;

protected:
    /// Fires value and says whether a handler cancelled.
    bool FireCancelled(std::int32_t value);
    /// Runs yt-dlp with the proxy argument added, firing tickValue (as it is then) at every tick.
    YtdlpRunResult Run(std::vector<std::string> arguments, const std::int32_t& tickValue,
                       const std::function<bool(const std::string&)>& onProgress = {});
    /// The resolution of url (-J --flat-playlist, default stream chosen), from the cache
    /// or from yt-dlp. S_OK, or the run's result code with its reason in the error text.
    HRESULT Resolve(const std::string& url, Resolution* resolution);
    /// S_OK for a finished run; otherwise the result code of how it ended, its reason
    /// kept as the error text.
    HRESULT ResultOf(const YtdlpRunResult& run);
    /// A cover: VD_E_SITEERROR without an address, else the fetch's result code.
    HRESULT FetchCover(const std::string& url, std::vector<std::uint8_t>* bytes);
    HRESULT SaveCoverTo(const std::string& url, const char* fileName);
    HRESULT ReturnCover(const std::string& url, VARIANT* pVal);

    std::string m_strProxy; ///< "host:port", empty for none
    WideString m_strErrorBox;
};

/// Whether text is an http or https address, the only ones handed to yt-dlp.
bool IsWebAddress(const std::string& text);
/// A narrow argument in the calling thread's ANSI code page as UTF-8; null reads as empty.
std::string Utf8FromAnsi(const char* text);
/// A copy of UTF-8 text for the caller, who frees it.
HRESULT ReturnUtf8(const std::string& text, BSTR* pVal);

/// Runs an interface method's body: nothing may be thrown across the interface.
template <class Body> HRESULT AtEngineBoundary(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
