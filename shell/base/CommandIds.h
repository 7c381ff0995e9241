/*
 * Gives each command the number by which the rest of the shell knows it. The same value is the key
 * of the command table's actions and handlers, the data stored in the QAction, the id in the
 * accelerator and picture tables, and the number under which the string table is asked for the
 * name and prompt. A new id must therefore differ from those in use, since CommandTable::Add
 * returns the existing action for an id it already has.
 */
#pragma once
// The command ids of the control programs' menus, accelerators and tool bars.

namespace cmd {
// Unscoped and based on int, so the names serve as map keys and int parameters without a cast,
// while the namespace keeps short ones such as Help or Lock apart.
enum : int {
    // File
    FileNew = 57600, FileOpen = 57601, FileClose = 57602, FileSave = 57603, FileSaveAs = 57604,
    FilePrintSetup = 57606, FilePrint = 57607, FilePrintPreview = 57609, FileMru = 57616, AppExit = 57665,
    OpenWorkspace = 33022, SaveWorkspace = 33024,
    // Edit
    EditClear = 57632, EditCopy = 57634, EditCut = 57635, EditFind = 57636, EditPaste = 57637,
    EditReplace = 57641, EditSelectAll = 57642, EditUndo = 57643, EditRedo = 57644,
    DeleteLine = 32830, GoToLine = 32832, Renumber = 32780, Lock = 32781, SelectFont = 32793,
    EvaluateSelection = 32950, SearchForward = 32779, SearchBackward = 32831,
    // View
    ViewStandardBar = 59392, ViewPosition = 59400, ViewMachineInfo = 59401, ViewVerify = 59402,
    ViewJog = 59403, ViewPanel = 59404, ViewAtcBar = 59405, ViewTurretBar = 59406, ViewInputs = 59399,
    ViewOutputs = 59398, StatusBar = 59393,
    // Program
    RunContinue = 33017, VerifyDialog = 32782, Verify = 33018, EstimateRuntime = 32783, Pause = 32775,
    Feedhold = 32792, Stop = 32776, QuickRun = 32858, QuickVerify = 32859, ActivateJog = 32826,
    // Bound to the numeric keypad's + and - with Ctrl; the key table builds these two from key
    // codes, not from text.
    FeedOverrideUp = 32875, FeedOverrideDown = 32876,
    // Tools
    ToolLibrary = 32789, ToolWizard = 32886, SelectTool = 32865,
    // Setup
    OnLine = 33027, Simulation = 33028, SetPosition = 32784, ZeroPosition = 32785, SetAxisToZero = 33020,
    JogSettings = 32787, RunSettings = 32777, VerifySettings = 32816, VerifySolid = 32801,
    VerifyCenterline = 32802, SetCheckHome = 32855, GoToPosition = 32786, Inch = 32866, Metric = 32867,
    CoordSetup = 32790, CoordWork = 32809, CoordG59 = 32815, Offsets = 32828, StockAndVise = 33026,
    Spindle = 32829, Backlash = 32827, SoftLimits = 32857, Preferences = 32788,
    SetupAtc = 33025, SetupTurret = 33035, SetupAcc = 33036, SetupStockClamps = 33037, SetupTailstock = 33039,
    // 3D Image
    Show3D = 32984, RedirectCamera = 32985, FollowCamera = 32989, DragImage = 32986, SaveCamera = 32988,
    ToolToCorner = 33003, ToolToPoint = 33002, ToolToOrigin = 33034, FloorTexture = 32999, BackdropTexture = 33001,
    BuildingTexture = 33011, Workpiece = 33016, Building = 33009, SaveWorkpiece = 33038, Verify3DSetup = 33045,
    ResetWorkcell = 32997, ResetPart = 33042, CutAway = 33007,
    // Verification window (its button bar and its "Verify" menu)
    VerifyFaster = 33589, VerifySlower = 33591, VerifyZoomIn = 33601, VerifyZoomOut = 33603,
    VerifyRotateCw = 33503, VerifyRotateCcw = 33502, VerifyTiltDown = 33500, VerifyTiltUp = 33501,
    // HideVerify has no entry in the picture map, unlike the other commands of this group, so
    // CommandIcon returns a null icon for it.
    VerifyRedraw = 32821, VerifyStopRedraw = 32822, VerifyReset = 32798, HideVerify = 32872,
    // Window
    PreparationScreen = 33021, RunEditScreen = 33012, RunScreen = 33006, GraphicScreen = 33047,
    TileHorizontally = 33013, TileVertically = 33014, Cascade = 33015,
    // Help
    Help = 57670, HelpIndex = 57666, ContextHelp = 57669, SaveSettings = 32862, RestoreSettings = 32863,
    TipOfTheDay = 104, About = 57664,
    // System menu
    AlwaysOnTop = 33020 + 100000,  // a system-menu item; kept apart from Set Axis To Zero, which shares 33020
    // Tool changer
    OperateAtc = 32791, ConfigureAtc = 32849, Drawbar = 32943, AtcStation1 = 32964, AtcStation4 = 32967,
    // ConfigureTurret directly follows the eight turret stations, which count up from AtcStation1
    // (32964 to 32971). A ninth station would take its value, 32972.
    SetStation1 = 32851, SetStation4 = 32854, OperateTurret = 32973, ConfigureTurret = 32972,
    // Outputs and inputs of the I/O bars
    OutputToggle = 39000, InputToggle = 39300,
    PreviousPane = 57681,
};
}  // namespace cmd
