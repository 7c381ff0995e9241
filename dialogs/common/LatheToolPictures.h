#pragma once
// The pictures of the lathes' tools as the turret shows them: the tool's outline from the lathe tool library,
// scaled to fit, tip down, on a station's plate with the tool's number; an empty station when no tool (or an
// undefined one) stands there. The turret bar's station buttons, Configure Turret's station lists and the station
// tool dialog draw them.
//
//   button->setIcon(TurretToolIcon(3));                        // tool 3's outline, "T3"
//   painter.drawPixmap(at, TurretToolPicture(0, {40, 32}));    // an empty station

#include <QIcon>
#include <QPixmap>
#include <QSize>

inline constexpr QSize kTurretIconSize{24, 24};
inline constexpr QSize kTurretListPictureSize{44, 30};

QPixmap TurretToolPicture(int tool, QSize size, qreal scale = 1.0);
QIcon TurretToolIcon(int tool);
// The tool's name as the lists show it: "(T03) Threading"; an empty text for tool 0.
QString TurretToolName(int tool);
