#pragma once
// Interim copies of the engine error numbers the code tables and the parser
// return, until the shared engine error table is in core/.
namespace tableerr {
inline constexpr int kOutOfMemory = 1024;
inline constexpr int kCantOpenCodeFile = 1025;
inline constexpr int kInvalidCodeFile = 1026;
inline constexpr int kUnknownCode = 1027;
inline constexpr int kUnknownAddress = 1028;
inline constexpr int kUnknownGroup = 1029;
inline constexpr int kMissingNumbers = 1030;
inline constexpr int kMacroDepth = 1051;

inline const char* Text(int code)
{
  switch (code) {
    case kOutOfMemory: return "Out of Memory Error";
    case kCantOpenCodeFile: return "Can't Open Code Translation File";
    case kInvalidCodeFile: return "Invalid Code Translation File";
    case kUnknownCode: return "Unknown Code";
    case kUnknownAddress: return "Unknown Address";
    case kUnknownGroup: return "Unknown Group";
    case kMissingNumbers: return "Missing Numbers";
    case kMacroDepth: return "Macro Expansion Depth Exceeded.";
    default: return "Unknown Error!";
  }
}
}  // namespace tableerr
