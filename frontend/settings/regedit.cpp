// The settings store over the platform registry.
#include "frontend/settings/regedit.h"

namespace {

WideString Wide(const QString& text) {
    return text.toStdU16String();
}

/// Closes the registry's key on every way out, also when a read or write raises.
class KeyCloser {
public:
    explicit KeyCloser(Registry& registry) : m_registry(registry) {}
    ~KeyCloser() { m_registry.CloseKey(); }
    KeyCloser(const KeyCloser&) = delete;
    KeyCloser& operator=(const KeyCloser&) = delete;

private:
    Registry& m_registry;
};

/// Puts full access back after a read, also when it raises.
class AccessRestorer {
public:
    explicit AccessRestorer(Registry& registry) : m_registry(registry) {}
    ~AccessRestorer() { m_registry.SetAccess(KEY_ALL_ACCESS); }
    AccessRestorer(const AccessRestorer&) = delete;
    AccessRestorer& operator=(const AccessRestorer&) = delete;

private:
    Registry& m_registry;
};

/// Whether an open that failed with status found no key: a missing one, or one whose name
/// no key can have.
bool KeyIsMissing(LSTATUS status) {
    return status == ERROR_FILE_NOT_FOUND || status == ERROR_INVALID_PARAMETER;
}

} // namespace

TRegedit::TRegedit(const QString& keyPath, HKEY root)
    : m_registry(std::make_unique<Registry>(KEY_ALL_ACCESS)), m_keyPath(keyPath) {
    m_registry->SetRootKey(root);
}

TRegedit::~TRegedit() = default;

template <typename T, typename Reader>
T TRegedit::ReadWith(const QString& name, bool canCreate, T defaultValue, Reader read) {
    // Undone in reverse order on every way out: access back to full, then the key closed.
    KeyCloser closer(*m_registry);
    AccessRestorer restorer(*m_registry);
    m_registry->SetAccess(KEY_READ);
    const WideString path = Wide(m_keyPath);
    LSTATUS status = m_registry->TryOpenKey(path, canCreate);
    // Creating the key is a side effect of a string read; a store that cannot do it (a
    // read-only database) still reads, and the key is missing then.
    if (status != ERROR_SUCCESS && canCreate) {
        status = m_registry->TryOpenKey(path, false);
    }
    if (KeyIsMissing(status)) {
        return defaultValue;
    }
    if (status != ERROR_SUCCESS) {
        throw RegistryError("Cannot read value \"" + name.toStdString() + "\": the key \"" +
                            m_keyPath.toStdString() + "\" cannot be opened: " + RegistryStatusText(status));
    }
    const WideString wideName = Wide(name);
    if (!m_registry->ValueExists(wideName)) {
        return defaultValue;
    }
    return read(wideName);
}

template <typename Writer> void TRegedit::WriteWith(const QString& name, Writer write) {
    KeyCloser closer(*m_registry);
    m_registry->SetAccess(KEY_ALL_ACCESS);
    if (const LSTATUS status = m_registry->TryOpenKey(Wide(m_keyPath), true); status != ERROR_SUCCESS) {
        throw RegistryError("Failed to write value \"" + name.toStdString() + "\": the key \"" +
                            m_keyPath.toStdString() +
                            "\" cannot be opened or created: " + RegistryStatusText(status));
    }
    write(Wide(name));
}

QString TRegedit::ReadString(const QString& name, const QString& defaultValue) {
    return ReadWith(name, true, defaultValue, [this](const WideString& wideName) {
        return QString::fromStdU16String(m_registry->ReadString(wideName));
    });
}

qint32 TRegedit::ReadInteger(const QString& name, qint32 defaultValue) {
    return ReadWith(name, false, defaultValue,
                    [this](const WideString& wideName) { return m_registry->ReadInteger(wideName); });
}

bool TRegedit::ReadBool(const QString& name, bool defaultValue) {
    return ReadWith(name, false, defaultValue,
                    [this](const WideString& wideName) { return m_registry->ReadBool(wideName); });
}

void TRegedit::WriteString(const QString& name, const QString& value) {
    WriteWith(name, [&](const WideString& wideName) { m_registry->WriteString(wideName, Wide(value)); });
}

void TRegedit::WriteInteger(const QString& name, qint32 value) {
    WriteWith(name, [&](const WideString& wideName) { m_registry->WriteInteger(wideName, value); });
}

void TRegedit::WriteBool(const QString& name, bool value) {
    WriteWith(name, [&](const WideString& wideName) { m_registry->WriteBool(wideName, value); });
}

template <typename T> T TRegedit::Read(const settings::Setting<T>& setting) {
    if constexpr (std::is_same_v<T, QString>) {
        return ReadString(setting.Name(), setting.DefaultValue());
    } else if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(setting.Name(), setting.DefaultValue());
    } else {
        return ReadInteger(setting.Name(), setting.DefaultValue());
    }
}

template QString TRegedit::Read(const settings::StringValue&);
template qint32 TRegedit::Read(const settings::IntegerValue&);
template bool TRegedit::Read(const settings::BoolValue&);

void TRegedit::Write(const settings::StringValue& setting, const QString& value) {
    WriteString(setting.Name(), value);
}

void TRegedit::Write(const settings::IntegerValue& setting, qint32 value) {
    WriteInteger(setting.Name(), value);
}

void TRegedit::Write(const settings::BoolValue& setting, bool value) {
    WriteBool(setting.Name(), value);
}
