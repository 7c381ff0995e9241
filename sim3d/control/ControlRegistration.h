#pragma once
// Registering the control with the system's registry of components (here a registry file in INI
// form: one section per key path, values by name, "@" the key's default value): the type library,
// the control and property-page classes with their ProgIDs, and the two safety categories. Results
// are the self-registration codes.
#include <string>

namespace sim3d {

inline constexpr long kSelfRegOk = 0;
inline constexpr long kSelfRegTypeLibFailed = 0x80040200L;  // SELFREG_E_TYPELIB
inline constexpr long kSelfRegClassFailed = 0x80040201L;    // SELFREG_E_CLASS

// The component categories the control implements.
inline constexpr const char* kCatIdSafeForScripting = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
inline constexpr const char* kCatIdSafeForInitializing = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

// The system's version as registration tests it: 4.0 registers no categories.
struct SystemVersion {
    int major = 6, minor = 1;
};

// Writes the type library, both classes and (unless the system is 4.0) the categories into the
// registry file; the module is the control's library file.
long DllRegisterServer(const std::string& registryFile, const std::string& modulePath, SystemVersion version = {});
// Removes the type library, then both classes and their ProgIDs; the categories stay.
long DllUnregisterServer(const std::string& registryFile);

}  // namespace sim3d
