#pragma once
// Date-time value: days since 30 December 1899 with the time of day as fraction, so that zero is the
// "empty" date the records and statements test for, and date arithmetic works in days.
// Tests: tests/platform/core_test.cpp, datetime_zone_test.cpp and locale_test.cpp.
#include "platform/format.h"

#include <cstdint>
#include <string>

struct TDateTime {
    double Value = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double v) : Value(v) {}
    bool IsZero() const { return Value == 0.0; }
    friend bool operator==(TDateTime a, TDateTime b) { return a.Value == b.Value; }
    friend auto operator<=>(TDateTime a, TDateTime b) { return a.Value <=> b.Value; }
};

// The same value holding a date only or a time of day only. Record properties are declared with these types
// where they hold a date or a time, so that statements and JSON write each in its own form.
struct TDate : TDateTime {
    constexpr TDate() = default;
    constexpr explicit TDate(double v) : TDateTime(v) {}
    constexpr TDate(TDateTime v) : TDateTime(v) {}
};
struct TTime : TDateTime {
    constexpr TTime() = default;
    constexpr explicit TTime(double v) : TDateTime(v) {}
    constexpr TTime(TDateTime v) : TDateTime(v) {}
};

struct TDateTimeParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsValidDate(int y, int m, int d);
bool TryEncodeDateTime(int y, int m, int d, int h, int n, int s, int ms, TDateTime& out);
// Raise EConvertError on impossible values.
TDateTime EncodeDate(int y, int m, int d);
TDateTime EncodeTime(int h, int n, int s, int ms = 0);
TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms = 0);
TDateTimeParts DecodeDateTime(TDateTime dt);
// Appends v in decimal with leading zeros to at least `width` characters, a minus sign counted: what
// printf's "%0*d" writes.
void AppendZeroPadded(std::string& out, int v, int width);

TDateTime Now();
TDateTime Date();
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
TDateTime IncDay(TDateTime dt, double days);
TDateTime IncSecond(TDateTime dt, int64_t seconds);
TDateTime IncMilliSecond(TDateTime dt, int64_t ms);
// Whole seconds between two values, always zero or more.
int64_t SecondsBetween(TDateTime a, TDateTime b);
int64_t MilliSecondsBetween(TDateTime a, TDateTime b);

// Format with the usual patterns: yyyy yy mm m dd d (m after h is minutes) hh h nn n ss s zzz z, "/" and ":"
// for the settings' separators, text in quotes copied as is, c = short date and long time.
std::string FormatDateTime(const std::string& format, TDateTime dt);
std::string FormatDateTime(const std::string& format, TDateTime dt, const TFormatSettings& fs);
std::string DateToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt);
std::string DateTimeToStr(TDateTime dt);

// Reads a date (and optional time) in the order of the settings' short date format, with its separator.
bool TryStrToDateTime(const std::string& s, TDateTime& out, const TFormatSettings& fs);
TDateTime StrToDateTime(const std::string& s);
TDateTime StrToDate(const std::string& s);
bool TryStrToTime(const std::string& s, TDateTime& out, const TFormatSettings& fs);
// "YYYY-MM-DD", "YYYY-MM-DD hh:mm:ss[.fff]" or "YYYY-MM-DDThh:mm:ss[.fff][zone]" (a zone is ignored), "hh:mm:ss".
bool TryParseIsoDateTime(const std::string& s, TDateTime& out);
// The same texts read in the station's local time, the one rule for every time that comes with a zone: a
// value with a zone ("Z", "+hh", "-hh:mm", "+hhmm") is moved from that zone to the local one, by the local
// offset in force at that instant; a value without one is taken as it is written. False when the text is
// no such value, a malformed zone included.
bool TryParseIsoDateTimeToLocal(const std::string& s, TDateTime& out);
