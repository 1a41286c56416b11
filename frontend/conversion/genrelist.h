// The genre list of the tag dialog: its index is the ID3v1 genre number that is written.
#pragma once

#include <QStringList>

/// The 148 genre names, numbers 0 to 147.
const QStringList& GenreNames();
