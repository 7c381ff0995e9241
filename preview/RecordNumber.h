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
const char* ReadRecordNumber(const char* first, const char* last, double& value);

}  // namespace preview
