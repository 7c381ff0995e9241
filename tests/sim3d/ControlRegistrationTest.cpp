// Registering the control in a registry file: the type library, both classes with their ProgIDs and
// the safety categories; none of the categories on a 4.0 system; unregistering leaves them.
#include "sim3d/control/ControlIds.h"
#include "sim3d/control/ControlRegistration.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace sim3d;

namespace {

namespace fs = std::filesystem;

// These tests register and unregister the control in a registry kept as a profile file, so the
// system's own registry is not touched. Each test gets a new temporary folder, and its registry
// file does not exist until registration writes it. The value helper reads one entry back, and the
// two key strings save repeating the long class and category paths.
struct ControlRegistration : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a literal.
        char pattern[] = "/tmp/wkav-sim3dreg-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        registry = (folder / "registry.ini").string();
    }
    void TearDown() override
    {
        plat::Profile::Forget(registry);
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup cannot break off the
        // teardown.
        fs::remove_all(folder, ec);
    }
    std::string value(const std::string& key, const std::string& name = "@") const
    {
        // The fallback text separates an entry that is missing from one that exists but is empty.
        // Without a name, the key's default value "@" is read.
        return plat::Profile(registry).GetString(key, name, "<none>");
    }
    const std::string control = "CLSID\\" + std::string(kControlClassId);
    const std::string scripting = "Component Categories\\" + std::string(kCatIdSafeForScripting);
    fs::path folder;
    std::string registry;
};

TEST_F(ControlRegistration, RegistersClassesTypeLibraryAndCategories)
{
    ASSERT_EQ(DllRegisterServer(registry, "/opt/wy3dsim/libwy3dsim.so"), kSelfRegOk);
    EXPECT_EQ(value(control), "Wy3DSim Control");
    EXPECT_EQ(value(control + "\\ProgID"), "WY3DSIM.Wy3DSimCtrl.1");
    EXPECT_EQ(value(control + "\\InprocServer32"), "/opt/wy3dsim/libwy3dsim.so");
    EXPECT_EQ(value(control + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(value(control + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(value("WY3DSIM.Wy3DSimCtrl.1\\CLSID"), kControlClassId);
    EXPECT_EQ(value("WY3DSIM.Wy3DSimPropPage.1\\CLSID"), kPropPageClassId);
    EXPECT_EQ(value("CLSID\\" + std::string(kPropPageClassId)), "Wy3DSim Property Page");
    EXPECT_EQ(value("TypeLib\\" + std::string(kTypeLibraryId) + "\\1.0"), "WY3DSIMLib");
    EXPECT_EQ(value(scripting, "409"), "Controls that are safely scriptable");
    EXPECT_EQ(value(control + "\\Implemented Categories\\" + kCatIdSafeForInitializing), "");

    // Unregistering removes the type library and the classes; the categories stay.
    ASSERT_EQ(DllUnregisterServer(registry), kSelfRegOk);
    EXPECT_EQ(value(control), "<none>");
    EXPECT_EQ(value("WY3DSIM.Wy3DSimCtrl.1\\CLSID"), "<none>");
    EXPECT_EQ(value("TypeLib\\" + std::string(kTypeLibraryId) + "\\1.0"), "<none>");
    // The category descriptions are shared by all controls on a system, so removing them with this
    // one would affect others.
    EXPECT_EQ(value(scripting, "409"), "Controls that are safely scriptable");
}

TEST_F(ControlRegistration, AVersion4SystemGetsNoCategoriesAndAFailedWriteIsReported)
{
    // The system version is passed explicitly here; the test above leaves it to its default and
    // gets the categories.
    ASSERT_EQ(DllRegisterServer(registry, "m.so", {4, 0}), kSelfRegOk);
    EXPECT_EQ(value(control), "Wy3DSim Control");
    // Skipping the categories is no failure: the call still reports success, and the classes are
    // registered as usual.
    EXPECT_EQ(value(scripting, "409"), "<none>");
    EXPECT_EQ(value(control + "\\Implemented Categories\\" + kCatIdSafeForScripting), "<none>");

    // The folder "missing" is never created, so the registry file cannot be written. The failure
    // is reported with the code for the type library.
    const std::string nowhere = (folder / "missing" / "registry.ini").string();
    EXPECT_EQ(DllRegisterServer(nowhere, "m.so"), kSelfRegTypeLibFailed);
}

}  // namespace
