/*
 * Writes and removes the registry entries through which hosts find the control and its property
 * page. Each stage collects its changes in a batch and applies it before the next one starts: type
 * library, then classes, then, when registering, categories. The first batch that fails ends the
 * run with its stage's code, and nothing here undoes the batches already applied.
 */
#include "sim3d/control/ControlRegistration.h"

#include "sim3d/control/ControlIds.h"

#include "platform/Profile.h"

#include <string_view>

namespace sim3d {

namespace {

constexpr std::string_view kLocale = "409";  // descriptions in locale 1033
constexpr std::size_t kCategoryTextMax = 127;

// The key paths are joined with operator+, which takes a std::string but not a string_view.
std::string str(std::string_view s)
{
    return std::string(s);
}

std::string classKey(std::string_view clsid)
{
    return "CLSID\\" + str(clsid);
}

// The version is part of the path, so 1.0 gives a key ending in "\1.0"; registering and
// unregistering must build the same one.
std::string typeLibKey()
{
    return "TypeLib\\" + str(kTypeLibraryId) + "\\" + std::to_string(kTypeLibraryMajor) + "." +
           std::to_string(kTypeLibraryMinor);
}

// Links both ways: the class key names its ProgID, and the ProgID's CLSID subkey leads back to the
// class. The property page stops after these shared entries.
void registerClass(plat::ProfileBatch& b, std::string_view clsid, std::string_view progId, std::string_view typeName,
                   const std::string& modulePath, bool control)
{
    const std::string key = classKey(clsid);
    b.WriteString(key, "@", typeName);
    b.WriteString(key + "\\ProgID", "@", progId);
    b.WriteString(key + "\\InprocServer32", "@", modulePath);
    b.WriteString(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    b.WriteString(str(progId), "@", typeName);
    b.WriteString(str(progId) + "\\CLSID", "@", clsid);
    if (!control) return;
    b.WriteString(key + "\\Control", "@", "");
    b.WriteString(key + "\\ToolboxBitmap32", "@", modulePath + ", 1");
    // Stored as decimal text, so 0x20191 is written as "131473".
    b.WriteString(key + "\\MiscStatus\\1", "@", std::to_string(kControlMiscStatus));
    b.WriteString(key + "\\TypeLib", "@", kTypeLibraryId);
    b.WriteString(key + "\\Version", "@", "1.0");
}

void unregisterClass(plat::ProfileBatch& b, std::string_view clsid, std::string_view progId)
{
    const std::string key = classKey(clsid);
    // Each subkey is a section of its own and is named here, the empty suffix being the class key
    // itself. A subkey added to registerClass must be added here too, or it stays behind.
    for (const char* sub : {"", "\\ProgID", "\\InprocServer32", "\\Control", "\\ToolboxBitmap32", "\\MiscStatus\\1",
                            "\\TypeLib", "\\Version"})
        b.DeleteSection(key + sub);
    for (const char* cat : {kCatIdSafeForScripting, kCatIdSafeForInitializing})
        b.DeleteSection(key + "\\Implemented Categories\\" + cat);
    b.DeleteSection(str(progId));
    b.DeleteSection(str(progId) + "\\CLSID");
}

}  // namespace

long DllRegisterServer(const std::string& registryFile, const std::string& modulePath, SystemVersion version)
{
    plat::Profile registry(registryFile);
    plat::ProfileBatch typeLib;
    typeLib.WriteString(typeLibKey(), "@", "WY3DSIMLib");
    typeLib.WriteString(typeLibKey() + "\\0\\win32", "@", modulePath);
    if (!registry.Apply(typeLib)) return kSelfRegTypeLibFailed;

    plat::ProfileBatch classes;
    registerClass(classes, kControlClassId, kControlProgId, kControlTypeName, modulePath, true);
    registerClass(classes, kPropPageClassId, kPropPageProgId, kPropPageCaption, modulePath, false);
    if (!registry.Apply(classes)) return kSelfRegClassFailed;

    // Type library and classes are already written by now, so a 4.0 system ends here with success.
    if (version.major == 4 && version.minor == 0) return kSelfRegOk;

    plat::ProfileBatch categories;
    const std::pair<const char*, std::string_view> cats[] = {
        {kCatIdSafeForScripting, "Controls that are safely scriptable"},
        {kCatIdSafeForInitializing, "Controls safely initializable from persistent data"},
    };
    for (auto [catId, text] : cats) {
        // The description belongs to the category itself, the next entry ties the control to it.
        // Both texts are well under 127 characters, so the cut leaves them whole.
        categories.WriteString("Component Categories\\" + str(catId), kLocale, text.substr(0, kCategoryTextMax));
        categories.WriteString(classKey(kControlClassId) + "\\Implemented Categories\\" + catId, "@", "");
    }
    return registry.Apply(categories) ? kSelfRegOk : kSelfRegClassFailed;
}

long DllUnregisterServer(const std::string& registryFile)
{
    plat::Profile registry(registryFile);
    plat::ProfileBatch typeLib;
    typeLib.DeleteSection(typeLibKey());
    typeLib.DeleteSection(typeLibKey() + "\\0\\win32");
    // A failure here leaves both classes registered.
    if (!registry.Apply(typeLib)) return kSelfRegTypeLibFailed;
    plat::ProfileBatch classes;
    unregisterClass(classes, kControlClassId, kControlProgId);
    unregisterClass(classes, kPropPageClassId, kPropPageProgId);
    return registry.Apply(classes) ? kSelfRegOk : kSelfRegClassFailed;
}

}  // namespace sim3d
