#pragma once
// The C exports of libwy3dsim.so: what a host that loads the control at run time (dlopen) takes by name
// (dlsym). kWy3DSimExports names every one of them; a new export is declared here and added to that list,
// which the library's test looks up in the built library.
#include <QWidget>

namespace sim3d {
class ISimHost;
class Wy3DSimWidget;
}  // namespace sim3d

extern "C" {

// The control's factory: a control placed in the host's widget, its replies and notifications going to the
// host (none: they are dropped), the serial line through the serial library beside the control. A non-empty
// logo3D is the Logo3D property: the control then opens that layout as a CIM simulation. Null without a parent.
sim3d::Wy3DSimWidget* Wy3DSimCreateControl(QWidget* parent, sim3d::ISimHost* host, const char* logo3D);

// Self-registration in the component registry (the registry file given): the type library, the control and
// its property page with their ProgIDs, and the two safety categories, all naming this library. The
// results are the self-registration codes (0 success, 0x80040200 type library, 0x80040201 classes).
long DllRegisterServer(const char* registryFile);
long DllUnregisterServer(const char* registryFile);

typedef sim3d::Wy3DSimWidget* (*Wy3DSimCreateControlFn)(QWidget*, sim3d::ISimHost*, const char*);
typedef long (*DllRegisterServerFn)(const char*);
typedef long (*DllUnregisterServerFn)(const char*);
}

inline constexpr const char* kWy3DSimExports[] = {
    "Wy3DSimCreateControl",
    "DllRegisterServer",
    "DllUnregisterServer",
};
