// Texts of durations and time stamps shown or used in names by the program.
#pragma once

#include <QString>
#include <QTime>

/// "hh:mm:ss" with two digits each; hours above 99 take as many digits as needed
/// (360000 → "100:00:00"). A negative duration (an unknown length) reads "00:00:00".
QString FormatDuration(qint32 seconds);

/// A length in seconds as read from the site, cut to whole seconds and kept within what a
/// qint32 holds: negative and NaN give 0, anything beyond the largest qint32 gives that.
/// Site data may hold any number; converting one out of range would be undefined.
qint32 WholeSeconds(double seconds);

/// The current local time as "hh_mm_ss_zzz" (09:05:03.007 → "09_05_03_007").
QString TimeStampText();
/// The same for a given time.
QString TimeStampText(const QTime& time);
