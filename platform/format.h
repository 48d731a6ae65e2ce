#pragma once
// Process-wide number and date format settings and the conversions that follow them.
// One object for the whole process, read and changed without locks, like the locale settings it replaces;
// setlocale is never used.
#include <cstdint>
#include <string>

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

std::string IntToStr(int64_t v);
// Raises EConvertError "'<text>' is not a valid integer value". Leading blanks and a "$" hex prefix are accepted.
int32_t StrToInt(const std::string& s);
int64_t StrToInt64(const std::string& s);
int32_t StrToIntDef(const std::string& s, int32_t def);
int64_t StrToInt64Def(const std::string& s, int64_t def);
bool TryStrToInt(const std::string& s, int32_t& out);
bool TryStrToInt64(const std::string& s, int64_t& out);

// General format with 15 significant digits ("12,5", "1E-5", "1,5E20"), decimal separator of the settings.
std::string FloatToStr(double v);
std::string FloatToStr(double v, const TFormatSettings& fs);
// Accepts the settings' decimal separator; raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const std::string& s);
double StrToFloat(const std::string& s, const TFormatSettings& fs);
bool TryStrToFloat(const std::string& s, double& out, const TFormatSettings& fs);
double StrToFloatDef(const std::string& s, double def);
// A number by a mask: "0" a digit always shown, "#" one shown when significant, "," anywhere before the
// point groups thousands, "." the decimal separator; text before and after the digits is copied
// ("###,###,##0.00" gives "1.234,50"; "R$ ###,###,0.00" gives "R$ 100,00").
std::string FormatFloat(const std::string& format, double v);
