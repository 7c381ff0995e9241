#pragma once
// The identifiers by which hosts know the 3D control: type library, interfaces, classes and their
// ProgIDs, the dispatch identifiers of its methods, and the texts of its string table.
#include <string_view>

namespace sim3d {

inline constexpr std::string_view kTypeLibraryId = "{24676C63-7F08-11D3-B961-00105AE19AC8}";  // WY3DSIMLib 1.0
inline constexpr std::string_view kDispatchInterfaceId = "{24676C64-7F08-11D3-B961-00105AE19AC8}";  // _DWy3DSim
inline constexpr std::string_view kEventInterfaceId = "{24676C65-7F08-11D3-B961-00105AE19AC8}";  // _DWy3DSimEvents
inline constexpr std::string_view kControlClassId = "{24676C66-7F08-11D3-B961-00105AE19AC8}";
inline constexpr std::string_view kControlProgId = "WY3DSIM.Wy3DSimCtrl.1";
inline constexpr std::string_view kPropPageClassId = "{24676C67-7F08-11D3-B961-00105AE19AC8}";
inline constexpr std::string_view kPropPageProgId = "WY3DSIM.Wy3DSimPropPage.1";
inline constexpr int kTypeLibraryMajor = 1, kTypeLibraryMinor = 0;
// The version under which the control's persistent property is exchanged, and the property's name.
inline constexpr std::string_view kPropertyVersion = "1.0";
inline constexpr std::string_view kLogo3DProperty = "Logo3D";

// Miscellaneous status of the control: set client site first, activate when visible, inside-out,
// cannot link inside, recompose on resize.
inline constexpr unsigned kControlMiscStatus = 0x20191;

// Texts and pictures of the control module.
inline constexpr std::string_view kControlTypeName = "Wy3DSim Control";          // string 1
inline constexpr std::string_view kPropPageCaption = "Wy3DSim Property Page";    // string 2
inline constexpr std::string_view kAboutTitle = "About Wy3DSim Control";          // dialog 1
inline constexpr std::string_view kWaitText = "Please wait while 3D initializes.";  // dialog 134
inline constexpr std::string_view kOpenFailedText = "Fail to create Wy3DSim";
inline constexpr int kLogoBitmapId = 210;

// Dispatch identifiers: a method's position in the interface.
enum DispatchId : int {
    kDispLoad3DFile = 1,
    kDispEscapeAll,
    kDispSetHwndList,
    kDispOn3DMouseMessage,
    kDispSetNextClick,
    kDispEscape,
    kDispSetNextClickAll,
    kDispOn3DVScroll,
    kDispGetLabel,
    kDispGetEnv,
    kDispSetLabel,
    kDispSetEnv,
    kDispSetOrigin,
    kDispGetOrigin,
    kDispCreateAtLocation,
    kDispCreateOnNextClick,
    kDispCameraTopView,
    kDispCameraTopViewAll,
    kDispGetObjectPosition,
    kDispSetObjectPosition,
    kDispGetObjectData,
    kDispSetObjectName,
    kDispRotateObject,
    kDispSetObjectCapacity,
    kDispScaleObject,
    kDispGetObjectShowText,
    kDispSetObjectShowText,
    kDispGetNewIntID,
    kDispGetNewName,
    kDispSave3DFile,
    kDispRenderView,
    kDispOpen3D,
    kDispIsStationCanConnected,
    kDispIsObjectCanConnected,
    kDispSet2DConnectionShow,
    kDispRemove2DConnectionShow,
    kDispSetExternalID,
    kDispCreateCnvOnNextClick,
    kDispGetNextClick,
    kDispSetFloorSize,
    kDispSetObjectTecxture,
    kDispGetFloorSize,
    kDispGet2DConnectionShow,
    kDispGetRobotNumAxis,
    kDispDrawProcessCtrlItem,
    kDispSaveCameraPos,
    kDispSetCameraPos,
    kDispShowObjectCut,
    kDispSetRedrawDelay,
    kDispGetCameraPos,
    kDispShowRobotXYZ,
    kDispShowRobotPath,
    kDispGetShowRobotPath,
    kDispGetShowRobotXYZ,
    kDispClearRobotPath,
    kDispInitSerialPort,
    kDispExitSerialPort,
    kDispSet3DMode,
    kDispShowRobotJoints,
    kDispGetShowRobotJoints,
    kDispStopDemoFile,
    kDispGetObjectDataName,
    kDispDrawToDC,
    kDispIsDemoRun,
    kDispSetSendOptions,
    kDispWeldSetting,
    kDispWeldCharacteristic,
    kDispMoveClump,
    kDispGetResourcePath,
    kDispSaveCameraPosExt,
    kDispShowBuilding,
    kDispSendMsg,
    kDispSetLabelAll,
    kDispSetObjectColor,
    kDispGetPickedRecord,
    kDispSet3DEnvironment,
    kDispAboutBox = -552,
    kDispBorderStyle = -504,
};
static_assert(kDispOpen3D == 32 && kDispGetRobotNumAxis == 44 && kDispSet3DEnvironment == 76);

}  // namespace sim3d
