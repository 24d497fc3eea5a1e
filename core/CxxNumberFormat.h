// Numbers as every display writes and reads them: fixed decimals in a field width,
// significant figures, the general form, typed-in numbers, power-of-ten unit factors and
// rounding. The shown decimal separator is a string-table text, so a language library can
// make it ','; nothing here follows the process locale.
#pragma once

#include "core/CxxTString.h"
#include "platform/base/WinDef.h"

#include <cstddef>
#include <string_view>

// --- decimal separator -------------------------------------------------------------------

// Loads the separator (string-table text 26110) once per process; returns 1. Until it runs
// numbers are shown with '.'.
int InitNumberText();
// Forgets the loaded separator, so that the next InitNumberText reads the string table of
// the current resource module again (after a language library has been loaded).
void ResetNumberText();
// The shown decimal character (the low 8 bits of the first character of text 26110).
char16_t GetDecimalChar();

// Both change only the first occurrence, and only when the separator is not '.'.
void DecimalPointToLocale(char16_t* text);
void DecimalPointToLocale(CxxTString& text);
void LocaleDecimalToPoint(char16_t* text);
void LocaleDecimalToPoint(CxxTString& text);

// --- formatting ----------------------------------------------------------------------------
// Each formatter exists for a string and for a caller's buffer of `size` units (the text is
// cut to size - 1 units and always terminated; a size of 0 writes nothing).

// "%g" with the shown separator.
void FormatNumberG(CxxTString& out, double value);
void FormatNumberG(char16_t* buffer, std::size_t size, double value);
// "%.*g" with `figures` significant figures and the shown separator.
void FormatNumberFigures(CxxTString& out, double value, int figures);
void FormatNumberFigures(char16_t* buffer, std::size_t size, double value, int figures);
// `decimals` decimals in a field of `width` characters, dropping decimals, then falling back
// to significant figures and last to "#" when the value does not fit. A width of 1 gives
// the empty text; a width of 0 or less leaves the output untouched. With the shown separator.
void FormatNumberFixed(CxxTString& out, int width, double value, int decimals);
void FormatNumberFixed(char16_t* buffer, std::size_t size, int width, double value, int decimals);
// The same, always with '.' (for files and the clipboard).
void FormatNumberWidth(CxxTString& out, int width, double value, int decimals);
void FormatNumberWidth(char16_t* buffer, std::size_t size, int width, double value, int decimals);
// An integer in a field of `width` characters (a width of 6 holds five digits).
void FormatIntegerWidth(CxxTString& out, int width, LONG value);
void FormatIntegerWidth(char16_t* buffer, std::size_t size, int width, LONG value);

// --- reading -------------------------------------------------------------------------------

// Reads a decimal number (leading white space, sign, digits, fraction, exponent) from the
// start of `text`. `consumed` counts the characters read, white space included (0 when no
// number stands there); `rangeError` tells that the value overflowed to plus or minus
// HUGE_VAL or underflowed. Hexadecimal, "inf" and "nan" are not numbers here.
bool ScanDecimalText(std::u16string_view text, double& value, std::size_t& consumed, bool& rangeError);
// The number at the start of the text, '.' as the point; 0 when there is none.
double TextToDouble(std::u16string_view text);
// The number in the first 19 characters, the shown separator read as the point.
double ParseNumber(std::u16string_view text);
// 1 and the value when the first 19 characters (separator mapped) are one finite number and
// nothing else; 0 otherwise.
int ParseNumberChecked(std::u16string_view text, double& out);
// 1 and the value when the whole text is one finite number (trailing spaces are not); the
// shown separator is accepted when no '.' comes before it.
int TryParseNumber(std::u16string_view text, double& out);

// --- unit factors ----------------------------------------------------------------------------
// A factor f > 0 multiplies by f, a factor -f divides by f (-1000 is a thousandth); the
// time units use -1000000 for microseconds, -1000 milliseconds, 1 seconds, 60 minutes.

double MultiplyByFactor(double value, LONG factor);
double DivideByFactor(double value, LONG factor);
// The value in units of factor a, converted to units of factor b.
double ScaleByRatio(double value, LONG a, LONG b);
// The same in integer arithmetic, dividing first where that is exact. A factor of 0 counts
// as 1; the result saturates at the limits of a 32-bit integer.
LONG ScaleIntByRatio(LONG n, LONG b, LONG c);
// 0 when a (in units fa) equals c (in units fc), -1 when c is larger, 1 otherwise.
int CompareScaled(double a, LONG fa, double c, LONG fc);

// Decimal places (0 to 9) a value needs: by its magnitude, or the first power of ten of
// which it is a multiple.
int DecimalPlacesForValue(double value, bool byMagnitude);
// Decimal places needed to show the integer n given in units of the factor.
int DecimalPlacesForScaled(LONG n, LONG factor, bool byMagnitude);

// --- rounding ------------------------------------------------------------------------------

// Rounding modes: away from zero, toward zero, toward plus and minus infinity; any other
// value rounds to nearest with halves away from zero. Modes 1 to 4 take a scaled value
// within 1e-6 of a whole number on the near side as that whole number.
enum CxxRoundMode { kRoundNearest = 0, kRoundUp = 1, kRoundDown = 2, kRoundCeiling = 3, kRoundFloor = 4 };

// 10 to the power, built in extended precision.
double PowerOfTen(int exponent);
// Magnitudes below 1e-10 round to 0 in all three.
double RoundNearestFigures(double value, int figures);
double RoundFiguresByMode(double value, int figures, int mode);
double RoundDecimalsByMode(double value, int decimals, int mode);
