// Type information objects over interface and class descriptions.
#include <new>

#include "platform/com/refcountedobject.h"
#include "platform/com/typedescription.h"

namespace {

// One class serves both kinds: exactly one of the two descriptions is non-null, and each method
// branches on which one. It keeps only pointers, so the descriptions must outlive every info
// object.
class DescribedTypeInfo final : public CRefCountedObject<ITypeInfo> {
public:
    DescribedTypeInfo(const InterfaceDescription* iface, const CoClassDescription* coclass, LCID lcid)
        : m_interface(iface), m_coclass(coclass), m_lcid(lcid) {}

    HRESULT GetTypeAttr(TYPEATTR** attr) noexcept override {
        if (!attr)
            return E_POINTER;
        // Allocating with nothrow lets this noexcept method report E_OUTOFMEMORY. The attribute
        // must go back through ReleaseTypeAttr, which deletes it.
        auto* a = new (std::nothrow) TYPEATTR{};
        if (!a)
            return E_OUTOFMEMORY;
        a->lcid = m_lcid;
        // Every description reports version 1.0; the minor number and the other fields stay zero
        // from the value initialisation.
        a->wMajorVerNum = 1;
        if (m_coclass) {
            a->guid = m_coclass->clsid;
            a->typekind = TKIND_COCLASS;
            // A coclass reports its interfaces as cImplTypes and is marked creatable. An interface
            // reports its members as cFuncs, together with its own kind and flags. Both counts are
            // cast to WORD, so more than 65535 entries would wrap.
            a->cImplTypes = static_cast<WORD>(m_coclass->interfaces.size());
            a->wTypeFlags = TYPEFLAG_FCANCREATE;
        } else {
            a->guid = m_interface->iid;
            a->typekind = m_interface->kind;
            a->cFuncs = static_cast<WORD>(m_interface->members.size());
            a->wTypeFlags = m_interface->flags;
        }
        *attr = a;
        return S_OK;
    }
    void ReleaseTypeAttr(TYPEATTR* attr) noexcept override { delete attr; }

    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* docString) noexcept override {
        std::u16string_view n, doc;
        // MEMBERID_NIL asks about the type itself. Members carry only a name here, so for them doc
        // stays empty and docString comes back null.
        if (id == MEMBERID_NIL) {
            n = m_coclass ? m_coclass->name : m_interface->name;
            doc = m_coclass ? m_coclass->helpString : m_interface->helpString;
        } else {
            if (!m_interface)
                return TYPE_E_ELEMENTNOTFOUND;
            const MemberDescription* member = nullptr;
            // The loop does not stop at a match, so when ids repeat, the last member with that id
            // is used.
            for (const auto& m : m_interface->members)
                if (m.id == id)
                    member = &m;
            if (!member)
                return TYPE_E_ELEMENTNOTFOUND;
            n = member->name;
        }
        // Either out pointer may be null to skip that string; the caller frees the returned BSTRs
        // with SysFreeString.
        if (name)
            *name = SysAllocString(n);
        if (docString)
            *docString = doc.empty() ? nullptr : SysAllocString(doc);
        return S_OK;
    }

    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) noexcept override {
        // Only interface infos resolve names; a coclass info answers DISP_E_UNKNOWNNAME for any
        // name.
        if (!m_interface)
            return DISP_E_UNKNOWNNAME;
        return DispatchGetIDsOfNames(*m_interface, names, count, ids);
    }

    HRESULT GetImplTypeFlags(UINT index, int* flags) noexcept override {
        if (!flags)
            return E_POINTER;
        if (!m_coclass || index >= m_coclass->interfaces.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *flags = m_coclass->interfaces[index].flags;
        return S_OK;
    }

    HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* ref) noexcept override {
        if (!ref)
            return E_POINTER;
        if (!m_coclass || index >= m_coclass->interfaces.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *ref = index;
        return S_OK;
    }

    HRESULT GetRefTypeInfo(HREFTYPE ref, ITypeInfo** info) noexcept override {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (!m_coclass || ref >= m_coclass->interfaces.size())
            return TYPE_E_ELEMENTNOTFOUND;
        // A new interface info is created on each call with this info's locale, and the caller
        // owns the returned reference.
        return CreateInterfaceTypeInfo(*m_coclass->interfaces[ref].description, m_lcid, info);
    }

private:
    const InterfaceDescription* m_interface;
    const CoClassDescription* m_coclass;
    LCID m_lcid;
};

} // namespace

HRESULT CreateInterfaceTypeInfo(const InterfaceDescription& description, LCID lcid,
                                ITypeInfo** info) noexcept {
    if (!info)
        return E_POINTER;
    *info = new (std::nothrow) DescribedTypeInfo(&description, nullptr, lcid);
    // A failed nothrow allocation leaves *info null and is reported as E_OUTOFMEMORY.
    return *info ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateCoClassTypeInfo(const CoClassDescription& description, LCID lcid, ITypeInfo** info) noexcept {
    if (!info)
        return E_POINTER;
    *info = new (std::nothrow) DescribedTypeInfo(nullptr, &description, lcid);
    return *info ? S_OK : E_OUTOFMEMORY;
}
