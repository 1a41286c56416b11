// The classifier that tells which kind of site page an address denotes.
#pragma once

#include "interfaces/vidrakeinterfaces.h"
#include "platform/text/text.h"

/// Tells which kind of page the address denotes, by case-sensitive keywords anywhere in
/// the address and by its query parameters, tested in a fixed order. Callers pass the
/// address through UnescapeReserved first.
AddressKind ClassifyAddress(WideStringView address);
