#pragma once
// The turned profile in a grab of the lathes' verification window (see TurnProfile): the picture's pixels as colour
// references, white outside it, the stock in the verification's stock colour.
//
//   const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
//   const TurnProfile profile = TurnPictureProfile(picture, playback.Player()->Settings());

#include <QImage>

#include "tests/support/TurnProfile.h"
#include "verify/turning/TurnVerifySetup.h"

inline TurnProfile TurnPictureProfile(const QImage& picture, const TurnVerifySetup& settings)
{
    return TurnProfile(
        [picture](int x, int y) {
            if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return ColourRef{0xFFFFFFFF};
            const QRgb p = picture.pixel(x, y);
            return static_cast<ColourRef>(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
        },
        picture.width(), picture.height(), settings, TurnColours::stock.load());
}
