#pragma once
// The lathes' two linear axes: axis 0 is Z, the spindle's axis; axis 1 is X, the cross axis.

inline constexpr int kLatheAxisZ = 0;
inline constexpr int kLatheAxisX = 1;
inline constexpr unsigned kLatheAxisMask = 0x3;
