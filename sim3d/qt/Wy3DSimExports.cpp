#include "sim3d/qt/Wy3DSimExports.h"

#include "sim3d/control/ControlRegistration.h"
#include "sim3d/qt/Wy3DSimWidget.h"

#include <dlfcn.h>

namespace {

// The file of the module that holds this code: the control's library when it is loaded as one.
std::string thisModulePath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&thisModulePath), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

}  // namespace

extern "C" {

sim3d::Wy3DSimWidget* Wy3DSimCreateControl(QWidget* parent, sim3d::ISimHost* host, const char* logo3D)
{
    if (!parent) return nullptr;
    return sim3d::CreateWy3DSim(parent, host, nullptr, logo3D ? logo3D : "");
}

long DllRegisterServer(const char* registryFile)
{
    if (!registryFile) return sim3d::kSelfRegTypeLibFailed;
    return sim3d::DllRegisterServer(registryFile, thisModulePath());
}

long DllUnregisterServer(const char* registryFile)
{
    if (!registryFile) return sim3d::kSelfRegTypeLibFailed;
    return sim3d::DllUnregisterServer(registryFile);
}
}
