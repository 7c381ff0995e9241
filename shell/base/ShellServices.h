#pragma once
// ShellServices: what the shell's lower floors (the edit fields, the program documents, their renumbering) ask of
// the running program, without reaching up to the application object that answers. CWKAV32App implements it and
// is the current one while it lives; before and after, Current() is null and the callers go without.
//
//   if (ShellServices* shell = ShellServices::Current(); shell && shell->Profile()) options.Load(*shell->Profile());

#include <filesystem>

#include "shell/base/CurrentInstance.h"

class AppProfile;
class CControl;
struct Preferences;
namespace plat {
class Clock;
}

class ShellServices : public CurrentInstance<ShellServices> {
public:
    virtual AppProfile* Profile() const = 0;                         // user-interface settings; null before read
    virtual CControl* Control() const = 0;                           // the machine; null before it is connected
    virtual Preferences& Prefs() = 0;                                // the operator's preferences
    virtual int Edition() const = 0;                                 // 0 without the simulated run
    virtual plat::Clock* Clock() const = 0;                          // the shell's timing; null: the system clock
    virtual const std::filesystem::path& DataFolder() const = 0;     // the program's data folder

protected:
    ~ShellServices() = default;
};
