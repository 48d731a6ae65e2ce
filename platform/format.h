#pragma once
// Process-wide number and date format settings and the conversions that follow them.
// One object for the whole process, read and changed without locks, like the locale settings it replaces.
// No conversion here depends on the C locale: stations run pt_BR.UTF-8, whose comma the C library's number
// routines would otherwise read and write.
// Tests: tests/platform/locale_test.cpp and core_test.cpp.
#include <cstdint>
#include <string>
#include <string_view>

struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd/MM/yyyy";
    std::string LongDateFormat = "dd/MM/yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
};

// The process's format settings.
TFormatSettings& FormatSettings();
// Back to the station defaults above (comma, "dd/MM/yyyy").
void ResetFormatSettings();

// Numbers as C texts (a point, an "e" exponent), whatever the locale.
// The shortest text that reads back as the same number ("150.5", "100", "1e+20").
std::string ShortestFloatText(double v);
// printf's %.<digits>g in the C locale ("1.5e+20").
std::string GeneralFloatText(double v, int digits);
// printf's %.<decimals>f in the C locale ("250.75").
std::string FixedFloatText(double v, int decimals);
// The whole text as a C number: optional sign, digits with an optional point, optional exponent; no blanks.
// A number too large reads as an infinity, one too small as zero, as strtod reads them.
bool ParseFloatText(std::string_view s, double& out);

// Turns the C library's number conversions to the C locale (LC_NUMERIC only): to be called right after Qt's
// application object is made, which sets the whole locale from the environment.
void UseCNumericLocale();

std::string IntToStr(int64_t v);
// Raises EConvertError "'<text>' is not a valid integer value". Leading blanks and a "$" hex prefix are
// accepted.
int32_t StrToInt(const std::string& s);
int64_t StrToInt64(const std::string& s);
int32_t StrToIntDef(const std::string& s, int32_t def);
int64_t StrToInt64Def(const std::string& s, int64_t def);
bool TryStrToInt(const std::string& s, int32_t& out);
bool TryStrToInt64(const std::string& s, int64_t& out);

// General format with 15 significant digits ("12,5", "1E-5", "1,5E20"), decimal separator of the settings.
std::string FloatToStr(double v);
std::string FloatToStr(double v, const TFormatSettings& fs);
// Accepts the settings' decimal separator; raises EConvertError "'<text>' is not a valid floating point
// value".
double StrToFloat(const std::string& s);
double StrToFloat(const std::string& s, const TFormatSettings& fs);
bool TryStrToFloat(const std::string& s, double& out, const TFormatSettings& fs);
double StrToFloatDef(const std::string& s, double def);
// A number by a mask: "0" a digit always shown, "#" one shown when significant, "," anywhere before the
// point groups thousands, "." the decimal separator; text before and after the digits is copied
// ("###,###,##0.00" gives "1.234,50"; "R$ ###,###,0.00" gives "R$ 100,00").
std::string FormatFloat(const std::string& format, double v);
