#pragma once
// The floating bars' titles as the control programs show them, for the tests that read the programs' windows from
// the X server as another client: the operator panel, the jog pad and the machine information, the lathes' position
// window, the verification bar.
//
//   for (const TopWindow& w : x.Windows(pid)) if (IsBarTitle(w.title)) bars.push_back(w.title);
#include <string>

inline constexpr const char* kPanel = "Operator Panel";
inline constexpr const char* kJog = "Jog Control";
inline constexpr const char* kInfo = "Machine Info";
inline constexpr const char* kPosition = "Position";
inline constexpr const char* kVerify = "Verify";

inline bool IsBarTitle(const std::string& title)
{
    for (const char* bar : {kPanel, kJog, kInfo, kPosition, kVerify})
        if (title == bar) return true;
    return false;
}
