// The key-record lists of the update manifest, stored for the maker's other programs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The REG_MULTI_SZ bytes of a list: each entry's characters as 8-bit bytes (the low
/// byte of each UTF-16 code unit) and a 0 byte, then one more 0 byte; an empty list is
/// the single byte 0. ("ab", "c" → 61 62 00 63 00 00.)
QByteArray KeyListBytes(const QStringList& list);

/// Writes a list as the REG_MULTI_SZ value valueName of the key settings::KeyListKey under
/// HKEY_CURRENT_USER. Reports nothing: a failure leaves the value unchanged.
void StoreKeyList(const QStringList& list, const QString& valueName);
