#pragma once
// The pictures of Tunedeck, drawn at start: the Welcome page's picture and the window icon.

#include <QIcon>
#include <QPixmap>

QPixmap WelcomePicture();
QIcon TunedeckIcon();
