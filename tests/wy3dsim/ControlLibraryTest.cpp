// libwy3dsim.so loaded by name as a container would load the control: every export of the one list is found,
// the factory places a control in the host's widget, and self-registration names the library it ran from.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim3d/qt/Wy3DSimExports.h"
#include "tests/support/QtTestMain.h"

namespace {

const std::string kLibrary = WKAV_BINARY_DIR "/apps/libwy3dsim.so";

class ControlLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib = ::dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << ::dlerror();
    }
    // The library stays loaded: the Qt objects it made live until the application ends.

    void* lib = nullptr;
};

std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(ControlLibrary, FindsEveryExportByName)
{
    for (const char* name : kWy3DSimExports) EXPECT_NE(::dlsym(lib, name), nullptr) << name;
}

TEST_F(ControlLibrary, ItsFactoryPlacesAControlThatShowsTheLogo)
{
    auto create = reinterpret_cast<Wy3DSimCreateControlFn>(::dlsym(lib, "Wy3DSimCreateControl"));
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create(nullptr, nullptr, ""), nullptr);
    QWidget host;
    host.resize(320, 240);
    host.show();
    QWidget* control = reinterpret_cast<QWidget*>(create(&host, nullptr, nullptr));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), &host);
    EXPECT_EQ(control->size(), QSize(320, 240));
    const QImage picture = control->grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2 - 70, picture.height() / 2), QColor(0, 0, 128));
}

TEST_F(ControlLibrary, RegistersItselfByItsOwnPath)
{
    auto reg = reinterpret_cast<DllRegisterServerFn>(::dlsym(lib, "DllRegisterServer"));
    auto unreg = reinterpret_cast<DllUnregisterServerFn>(::dlsym(lib, "DllUnregisterServer"));
    ASSERT_TRUE(reg && unreg);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wy3dsimlib-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string registry = (dir / "REGISTRY.INI").string();
    ASSERT_EQ(reg(registry.c_str()), 0);
    const std::string text = readFile(registry);
    EXPECT_NE(text.find("WY3DSIM.Wy3DSimCtrl.1"), std::string::npos);
    EXPECT_NE(text.find("@=" + std::filesystem::canonical(kLibrary).string()), std::string::npos) << text;
    EXPECT_EQ(unreg(registry.c_str()), 0);
    EXPECT_EQ(readFile(registry).find("WY3DSIM.Wy3DSimCtrl.1"), std::string::npos);
    EXPECT_NE(reg(nullptr), 0);
    std::filesystem::remove_all(dir);
}
