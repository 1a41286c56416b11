// Telling the user at start-up that the converter could not be created.
#pragma once

#include <QString>

#include "platform/com/hresult.h"

/// The text of key "IDS_260" in the active language with the converter's class identifier
/// and the failure code ("0x80040154") filled in.
QString ConverterMissingText(HRESULT created);

/// Shows that text as an error; videos can still be added, conversions fail.
void ReportMissingConverter(HRESULT created);
