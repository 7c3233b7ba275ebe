#pragma once

#include <QByteArray>

// The compile stamp: a local date and time as small records.
struct DateBytes
{
    int year = 0;
    signed char day = 0;
    signed char month = 0;
};

struct TimeBytes
{
    unsigned char minute = 0;
    unsigned char hour = 0;
    unsigned char second = 0;
};

// Local date and time as seconds since 1 January 1970, 00:00:00 UTC.
unsigned int stampToTime(const DateBytes &date, const TimeBytes &time);

// The compile stamp as the program and the run file show it: DDMMYY and HHMMSS.
QByteArray dateDigits(const DateBytes &date);
QByteArray timeDigits(const TimeBytes &time);
