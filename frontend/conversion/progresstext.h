// The percentage text of a conversion run, as the process window shows it.
#pragma once

#include <QString>

/// percent rounded to three significant digits (half away from zero), written with exactly
/// two decimals: 6.25 → "6.25", 43.712 → "43.70", 31.25 → "31.30", 100 → "100.00", 0 → "0.00".
QString ProgressPercentText(double percent);
