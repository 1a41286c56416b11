// A test's event sink for the Progress-style events of the components: it records each
// event's value and the Cancel it saw, and may set Cancel or fail the call.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/com/runtime.h"

/// Connects to the outgoing interface `events`; the test owns it on the stack and checks
/// refs to see that connections release it.
class RecordingSink final : public IDispatch {
public:
    /// A non-zero cancelWith is written into every event's Cancel.
    explicit RecordingSink(const IID& events, std::int16_t cancelWith = 0)
        : m_events(events), m_cancelWith(cancelWith) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) noexcept override {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_events) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() noexcept override { return ++refs; }
    ULONG Release() noexcept override { return --refs; }
    HRESULT GetTypeInfoCount(UINT*) noexcept override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
    /// Every event is the method with dispatch id 1 and the arguments (long value, short* Cancel).
    HRESULT Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO*, UINT*) noexcept override {
        EXPECT_EQ(id, 1);
        EXPECT_EQ(riid, IID_NULL);
        EXPECT_EQ(lcid, LOCALE_USER_DEFAULT);
        EXPECT_EQ(flags, DISPATCH_METHOD);
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(params->cNamedArgs, 0u);
        if (id != 1 || params->cArgs != 2) {
            ADD_FAILURE() << "event " << id << " with " << params->cArgs << " arguments";
            return DISP_E_MEMBERNOTFOUND;
        }
        EXPECT_EQ(params->rgvarg[0].vt, VT_BYREF | VT_I2);
        EXPECT_EQ(params->rgvarg[1].vt, VT_I4);
        values.push_back(params->rgvarg[1].lVal);
        cancelSeen.push_back(*params->rgvarg[0].piVal);
        if (m_cancelWith)
            *params->rgvarg[0].piVal = m_cancelWith;
        return failWith;
    }

    ULONG refs = 1;
    HRESULT failWith = S_OK;              ///< what Invoke answers
    std::vector<LONG> values;             ///< the value of each event, in order
    std::vector<std::int16_t> cancelSeen; ///< Cancel as each event found it

private:
    IID m_events;
    std::int16_t m_cancelWith;
};
