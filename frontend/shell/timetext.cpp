// Duration and time-stamp texts.
#include "frontend/shell/timetext.h"

#include <limits>

namespace {

QString TwoDigits(qint64 n) {
    // Only 0 to 9 get a leading zero; larger numbers keep every digit, so 100 hours prints "100".
    return n > 9 ? QString::number(n) : QStringLiteral("0") + QString::number(n);
}

QString ThreeDigits(qint64 n) {
    if (n < 10) {
        return QStringLiteral("00") + QString::number(n);
    }
    return n < 100 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

} // namespace

QString FormatDuration(qint32 seconds) {
    // Negative lengths would otherwise print as "0-1:0-1:0-5".
    const qint64 s = seconds < 0 ? 0 : seconds;
    const qint64 h = s / 3600;
    // Worked example for 3725 s: h = 1, m = 62 − 60 = 2, r = 125 − 120 = 5, giving "01:02:05".
    const qint64 m = s / 60 - h * 60;
    const qint64 r = s % 3600 - m * 60;
    return TwoDigits(h) + u':' + TwoDigits(m) + u':' + TwoDigits(r);
}

qint32 WholeSeconds(double seconds) {
    constexpr qint32 Largest = std::numeric_limits<qint32>::max();
    // Every comparison with NaN is false, so NaN and values of 0 or below all take this branch.
    if (!(seconds > 0.0)) // also NaN
        return 0;
    if (seconds >= static_cast<double>(Largest))
        return Largest;
    // The cast cuts toward zero: 59.9 gives 59.
    return static_cast<qint32>(seconds);
}

QString TimeStampText() {
    return TimeStampText(QTime::currentTime());
}

QString TimeStampText(const QTime& time) {
    // Milliseconds take three digits: 7 gives "007", 45 gives "045".
    return TwoDigits(time.hour()) + u'_' + TwoDigits(time.minute()) + u'_' + TwoDigits(time.second()) + u'_' +
           ThreeDigits(time.msec());
}
