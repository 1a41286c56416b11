// An HTTP file that serves one body from memory, with scripted drops, failures and seeking,
// for testing the reading routines without a server.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "resolver/transport/httpfilebase.h"

/// What one Open of the scripted file does.
struct ScriptedResponse {
    bool openFails = false;
    /// Body bytes delivered before the connection "drops" (Read returns 0, body incomplete).
    std::size_t dropAfter = std::string::npos;
    bool sendLength = true;
    /// The file served from this response on, when the stream changed on the server.
    std::optional<std::string> body = std::nullopt;
};

class CScriptedHttpFile : public CHttpFileBase {
public:
    CScriptedHttpFile(std::string body, CEventBase* event, bool seekable)
        : CHttpFileBase(u"", event), m_body(std::move(body)), m_seekable(seekable) {}

    /// Responses for the next Opens, in order; when none is left a response is whole.
    std::deque<ScriptedResponse> script;
    /// Claimed Content-Length when it should differ from the body (0: the body's size).
    std::int32_t claimedLength = 0;
    int opens = 0;
    int reads = 0;
    std::vector<std::int64_t> seeks;

    std::int32_t GetLength() override {
        if (!m_open || !m_current.sendLength)
            return 0;
        return claimedLength ? claimedLength : static_cast<std::int32_t>(m_body.size());
    }
    WideString QueryContentType() override { return u""; }
    WideString QueryContentLocation() override { return u""; }
    TransferResult Open(const WideString& url, const WideString&) override {
        Close();
        m_strUrl = url;
        ++opens;
        m_current = ScriptedResponse{};
        if (!script.empty()) {
            m_current = script.front();
            script.pop_front();
        }
        if (m_current.body)
            m_body = *m_current.body;
        if (m_current.openFails)
            return TR_CONNECT_FAILED;
        m_open = true;
        m_position = 0;
        m_delivered = 0;
        return TR_OK;
    }
    std::int32_t Read(void* buffer, std::int32_t count) override {
        ++reads;
        if (!m_open)
            return 0;
        const std::size_t allowed = m_current.dropAfter - std::min(m_current.dropAfter, m_delivered);
        const std::size_t n =
            std::min({static_cast<std::size_t>(count), m_body.size() - m_position, allowed});
        std::memcpy(buffer, m_body.data() + m_position, n);
        m_position += n;
        m_delivered += n;
        return static_cast<std::int32_t>(n);
    }
    std::int64_t Seek(std::int64_t distance, SeekOrigin) override {
        seeks.push_back(distance);
        if (!m_open || !m_seekable || m_delivered != 0 || distance > static_cast<std::int64_t>(m_body.size()))
            return -1;
        m_position = static_cast<std::size_t>(distance);
        return distance;
    }
    void Close() override { m_open = false; }
    std::string FailureReason() const override { return m_open && !BodyComplete() ? "scripted drop" : ""; }
    bool BodyComplete() const override {
        return m_open && m_position == m_body.size() && m_delivered <= m_current.dropAfter;
    }

private:
    std::string m_body;
    bool m_seekable;
    bool m_open = false;
    ScriptedResponse m_current;
    std::size_t m_position = 0;
    std::size_t m_delivered = 0;
};
