// The settings store: typed reads with a default and typed writes of named values under
// one registry key.
#pragma once

#include <memory>

#include <QString>

#include "frontend/settings/settingvalues.h"
#include "platform/registry/registry.h"

/// Every call opens the key, does its one read or write and closes it again, so no key
/// stays open between calls and stores on different threads never share an open key.
/// Only a missing key or value reads as the default. A value stored with another type than
/// asked for, any other failed read (an unreadable database) and any failed write (also to
/// a read-only database) raise RegistryError naming the value; the key is closed first.
class TRegedit final {
public:
    /// Binds a key path (below root, without leading backslash) and a root; touches no key.
    TRegedit(const QString& keyPath, HKEY root);
    ~TRegedit();
    TRegedit(const TRegedit&) = delete;
    TRegedit& operator=(const TRegedit&) = delete;

    const QString& KeyPath() const { return m_keyPath; }

    /// Reads with read-only access. A string read creates the key when it is missing
    /// (an empty key is left behind, unless the database is read-only); integer and
    /// boolean reads never create it.
    QString ReadString(const QString& name, const QString& defaultValue);
    qint32 ReadInteger(const QString& name, qint32 defaultValue);
    bool ReadBool(const QString& name, bool defaultValue);

    /// Writes with full access, creating the key when it is missing.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, qint32 value);
    void WriteBool(const QString& name, bool value);

    /// Reads a declared setting with its type and default (see the Read* calls above).
    template <typename T> T Read(const settings::Setting<T>& setting);

    /// Writes a declared setting. Only a value of the setting's own type is taken: an
    /// integer for a boolean setting, the other way round, or a character literal for a text
    /// setting does not compile.
    void Write(const settings::StringValue& setting, const QString& value);
    void Write(const settings::IntegerValue& setting, qint32 value);
    void Write(const settings::BoolValue& setting, bool value);
    template <typename T, settings::ForeignValue<T> V>
    void Write(const settings::Setting<T>& setting, V&& value) = delete;

private:
    template <typename T, typename Reader>
    T ReadWith(const QString& name, bool canCreate, T defaultValue, Reader read);
    template <typename Writer> void WriteWith(const QString& name, Writer write);

    std::unique_ptr<Registry> m_registry;
    QString m_keyPath;
};
