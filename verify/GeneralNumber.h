#pragma once
// Writes a number as "%g" writes it (six significant digits, trailing zeros
// dropped, the exponent form outside 1e-4 .. 1e6), without the C library's
// general formatting: the solid player writes millions of coordinates a run.
// Numbers in the fixed range are rounded by exact integer arithmetic on the
// double's own value, as printf rounds them; the others go to std::to_chars.

// Writes at out (room for 32 characters), returns the end of what it wrote.
char* WriteGeneralNumber(char* out, double value);
