#pragma once
// ResourceDib: a device-independent bitmap of the program's pictures, read in place from its resource
// data (":/bitmaps/<name>.bmp" in the Qt resources, or the program's own drawing ":/bitmaps/<name>.svg" or
// ".png" taken as a 32-bit bitmap; a resource pack registered at start may replace it):
// the 40-byte header or the older 12-byte one, the colour table (4-byte or 3-byte entries), the rows from
// the bottom up. A picture of 8 bits or fewer per pixel carries its colour table as palette. Data that
// claims more than it holds (a header, a colour table or rows beyond its end) does not load.
//
//   ResourceDib picture;
//   if (picture.Load(243)) picture.Draw(painter, rect(), rect());   // the top-left part, natural size
//
// DrawTransparent copies a picture onto a painter and leaves out every pixel of the painter's background
// colour, so the face under it shows through.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QRgb>
#include <QString>

class QPainter;

class ResourceDib {
public:
    ResourceDib() = default;
    ~ResourceDib();
    ResourceDib(const ResourceDib&) = delete;
    ResourceDib& operator=(const ResourceDib&) = delete;

    // 1 when loaded; 0 when a picture is already loaded or the resource is missing or unreadable.
    int Load(int id);
    int LoadByName(const QString& name);
    // The same from the bytes of a resource (a DIB: header, colour table, rows; no file header).
    int LoadFromData(const QByteArray& dib);
    void Free();
    bool IsLoaded() const { return !data_.isEmpty(); }

    int GetWidth() const;       // 0 when nothing is loaded
    int GetHeight() const;
    int GetBitCount() const;    // -1 when nothing is loaded
    int GetColorCount() const;  // -1 when nothing is loaded
    // The first pixel row (after the header and, for 8 bits or fewer, the colour table); null when empty.
    const uchar* GetBits() const;
    // The palette of a picture of 8 bits or fewer (at most 256 entries); empty otherwise.
    const QList<QRgb>& GetPalette() const { return palette_; }
    // Draws the source part (counted from the picture's top) onto the destination: unscaled when both
    // have one size, else stretched. 1 when drawn, 0 when nothing is loaded.
    int Draw(QPainter& painter, const QRect& destination, const QRect& source) const;
    const QImage& Image() const { return image_; }

private:
    QByteArray data_;
    int headerSize_ = 0;
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    int colorCount_ = 0;
    int tableBytes_ = 0;
    QList<QRgb> palette_;
    QImage image_;
};

// 1, or 0 when nothing could be drawn (an empty source).
int DrawTransparent(QPainter& destination, int x, int y, int width, int height, const QImage& source, int sourceX,
                    int sourceY);

// A picture of the program's resources by its id (":/bitmaps/<id>" as .bmp, .png or .svg); null when
// there is none.
QPixmap ResourceBitmap(int id);
