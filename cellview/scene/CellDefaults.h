#pragma once
// What the 3D cell holds on a new machine, where nothing was set up by hand: the stock lies on the table where
// the verification's stock of a new machine is (verify/StockSettings.h: its front left corner under the tool at
// X 1.5, Y -3 in the machine's coordinates, the middle of the X travel), and it is the cuttable mesh, so that a
// program run in the cell shows its cut (kMillVerify3D, verify/StockSettings.h). Settings written by the set-up
// dialogs replace these.
namespace celldefault {

// "Graphic"/"ViseX" and "ViseY" of the step clamps (fixture type 0), millimetres: the part's left end and its
// centre line on the table. With the machine at X 0 Y 0 the spindle's axis stands 2.914 mm left of the table's
// zero mark and 51.1224 mm behind the part's centre line at ViseY 0; the table moves 25.4 mm per inch of X and
// Y. So the left end is under the tool at X 1.5 and the centre line of the default stock at Y -2.
inline constexpr double kClampPartX = 35.186;
inline constexpr double kClampPartY = 0.3224;

}  // namespace celldefault
