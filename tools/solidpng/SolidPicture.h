#pragma once
// What solidpng does, as a function its test calls too: a program (verified
// first, on the machine of the settings file, as ncrun --verify --record does)
// or a recording ("*.ncp") cut into the solid of the settings' stock and view.

#include <QImage>
#include <string>

struct SolidPictureRequest {
  std::string input;         // an NC program, or a recording ending in ".ncp"
  std::string settings;      // program INI with the machine and "Verify" (none: the defaults)
  std::string config = "zormill";
  int width = 640, height = 480;
  int cells = 0;             // cells along the stock's longer side (0: the project file's)
  bool viewGiven = false;
  double theta = 0, phi = 0; // the view, when given
};

struct SolidPicture {
  QImage picture;     // null when it could not be made
  long records = 0;
  std::string error;  // why not, or what went wrong on the way
};

SolidPicture MakeSolidPicture(const SolidPictureRequest& request);
