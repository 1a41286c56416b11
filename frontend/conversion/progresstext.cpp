// Decimal rounding of the progress percentage, done on the decimal digits so that a value
// such as 31.25 rounds up as a person expects and not to the nearest even digit.
#include "frontend/conversion/progresstext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSignificantDigits = 3;
constexpr int kDecimals = 2;

} // namespace

QString ProgressPercentText(double percent) {
    if (!std::isfinite(percent) || percent == 0.0) {
        return QStringLiteral("0.00");
    }
    const bool negative = percent < 0.0;
    // Fifteen significant digits hold every double's decimal value without binary noise.
    char scientific[40];
    std::snprintf(scientific, sizeof scientific, "%.14e", std::fabs(percent));
    QString digits;
    for (const char* c = scientific; *c && *c != 'e'; ++c) {
        if (*c != '.') {
            digits.append(QLatin1Char(*c));
        }
    }
    const int exponent = std::atoi(std::strchr(scientific, 'e') + 1);

    // Digits kept: three significant ones, but none beyond the second decimal.
    const int kept = std::min(kSignificantDigits, exponent + 1 + kDecimals);
    if (kept < 0) {
        return QStringLiteral("0.00");
    }
    qint64 hundredths = kept > 0 ? digits.left(kept).toLongLong() : 0;
    if (digits.at(kept).digitValue() >= 5) {
        ++hundredths;
    }
    for (int i = exponent + 1 + kDecimals - kept; i > 0; --i) {
        hundredths *= 10;
    }
    const QString text =
        QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
    return negative && hundredths != 0 ? QLatin1Char('-') + text : text;
}
