#pragma once
// The pictures the frame benches save instead of measuring, each after a fixed number of frames, to
// compare a change of the renderer with the build before it byte for byte. 0 when saved.
namespace cellbench {

int saveMillCellPicture(const char* file);   // WKAV_CELLBENCH_PICTURE: after 64 cutting frames
int saveRobotCellPicture(const char* file);  // WKAV_ROBOTBENCH_PICTURE: after 40 turning frames

}  // namespace cellbench
