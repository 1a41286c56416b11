// The typed binding of the maker's update manifest "VRNUpdate.xml": version list and key records.
#pragma once

#include <memory>
#include <stdexcept>

#include <QString>

#include "platform/com/guid.h"

/// A manifest that cannot be parsed or read (malformed, too large, with a DOCTYPE, a missing
/// entry, an element without plain text). The message names the file or the entry.
class TManifestError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// "Versions": entry n is the current version of the maker's program with product number n.
class IXMLVersionsType {
public:
    static constexpr IID Identifier = MakeGuid("FEFFE7E7-88BD-4268-96E3-4270B87535CA");
    virtual ~IXMLVersionsType() = default;
    /// The number of "Version" children; other children do not count.
    virtual int Count() const = 0;
    /// The text of the index-th "Version" child; TManifestError at or beyond Count().
    virtual QString Version(int index) const = 0;
};

/// One "KeyRecord": a key and a link, each "" when its element is absent.
class IXMLKeyRecordType {
public:
    static constexpr IID Identifier = MakeGuid("35D3E267-C8AD-4050-B5B6-F0413CA261AA");
    virtual ~IXMLKeyRecordType() = default;
    virtual QString Key() const = 0;
    virtual QString Link() const = 0;
};

/// The root's "KeyRecord" children in document order.
class IXMLKeyRecordTypeList {
public:
    static constexpr IID Identifier = MakeGuid("8C361509-E35F-4C5D-9B96-9C93BD8BE134");
    virtual ~IXMLKeyRecordTypeList() = default;
    virtual int Count() const = 0;
    /// The index-th key record; TManifestError at or beyond Count().
    virtual const IXMLKeyRecordType& Item(int index) const = 0;
};

/// The document element "VRNUpdate".
class IXMLVRNUpdateType {
public:
    static constexpr IID Identifier = MakeGuid("D878C4FD-B0A3-4676-BEDE-078CE12BB3A2");
    virtual ~IXMLVRNUpdateType() = default;
    /// The first "Versions" child; an empty list when there is none.
    virtual const IXMLVersionsType& Versions() const = 0;
    virtual const IXMLKeyRecordTypeList& KeyRecord() const = 0;
};

/// The largest manifest read; a bigger file is refused before parsing.
inline constexpr qint64 MaximumManifestSize = 1024 * 1024;

/// Parses fileName (encoding as declared) and binds its document element. Raises
/// TManifestError when the file cannot be read or parsed, is larger than
/// MaximumManifestSize or has a DOCTYPE (no DTD or entity is ever loaded or expanded);
/// returns null, without an error, when the document element is not "VRNUpdate".
std::unique_ptr<IXMLVRNUpdateType> LoadUpdateManifest(const QString& fileName);

/// Initialises the XML parser for every thread; call it on the GUI thread before a worker
/// reads a manifest.
void PrepareManifestReader();
