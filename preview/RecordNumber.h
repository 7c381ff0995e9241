#pragma once
// Reads a number of a record line ("-12.5", ".05", "1e-07", an optional sign):
// the same double strtod gives, without its cost for the usual short numbers
// (digits and an exponent that a double holds exactly become the number by
// one exactly rounded multiplication or division; the rest goes to
// std::from_chars). False unless the whole text is one number ("inf" and
// "nan" are none).

namespace preview {

bool ParseRecordNumber(const char* first, const char* last, double& value);
// The same for the number at the start of first..last: where it ends, or
// nullptr when none starts there (the caller looks at what follows it).
// readable (where given) is the start of the text that holds the number,
// which may be read from there on.
const char* ReadRecordNumber(const char* first, const char* last, double& value, const char* readable = nullptr);
// A field of one to seven decimal digits with a blank (' ', '\t', '\n', '\r')
// after it at first, read from the eight characters there (first..last must
// hold them): where the digits end. nullptr for any other field, and where
// fewer than eight characters are left: the caller reads those the long way.
// A line's sequence number and record code are nearly always such fields.
const char* ReadShortRecordInteger(const char* first, const char* last, long& value);

}  // namespace preview
