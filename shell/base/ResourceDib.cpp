/*
 * Loads a bitmap resource and keeps both its raw bytes, for callers that read the pixels, and a
 * decoded image, for drawing. Load turns a number into a name, LoadByName finds the .bmp or
 * converts a drawing with DibOf, and both end in LoadFromData, which checks the header before the
 * decoder sees the data. A loaded object refuses another load until Free is called. Two free
 * functions draw with a transparent colour and fetch a pixmap without such an object.
 */
#include "shell/base/ResourceDib.h"

#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

std::uint32_t U32(const QByteArray& d, int at)
{
    // Copied rather than read through a cast pointer, since the offset need not be aligned. The
    // caller must have checked that four bytes are there.
    std::uint32_t v = 0;
    std::memcpy(&v, d.constData() + at, 4);
    return qFromLittleEndian(v);
}

std::int32_t I32(const QByteArray& d, int at)
{
    return static_cast<std::int32_t>(U32(d, at));
}

std::uint16_t U16(const QByteArray& d, int at)
{
    std::uint16_t v = 0;
    std::memcpy(&v, d.constData() + at, 2);
    return qFromLittleEndian(v);
}

QByteArray ReadResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// A picture as a bottom-up 32-bit bitmap (the 40-byte header, no colour table).
QByteArray DibOf(const QImage& picture)
{
    // In this format each pixel is one QRgb, which lets the loop below read scan lines directly.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    QByteArray dib(40, '\0');
    const auto put32 = [&dib](int at, std::uint32_t v) {
        v = qToLittleEndian(v);
        std::memcpy(dib.data() + at, &v, 4);
    };
    const auto put16 = [&dib](int at, std::uint16_t v) {
        v = qToLittleEndian(v);
        std::memcpy(dib.data() + at, &v, 2);
    };
    put32(0, 40);
    put32(4, static_cast<std::uint32_t>(width));
    // A positive height declares bottom-up rows, so the copy below has to start with the last scan
    // line.
    put32(8, static_cast<std::uint32_t>(height));
    put16(12, 1);
    put16(14, 32);
    // Four bytes a pixel always fill whole 32-bit words, so the rows need no padding.
    put32(20, static_cast<std::uint32_t>(width * height * 4));
    // Row by row from the scan lines (the operator's panels are drawn from such pictures at every start).
    dib.resize(40 + qsizetype(width) * height * 4);
    char* out = dib.data() + 40;
    for (int row = height - 1; row >= 0; --row) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int col = 0; col < width; ++col, out += 4) {
            const QRgb pixel = line[col];
            out[0] = static_cast<char>(qBlue(pixel));
            out[1] = static_cast<char>(qGreen(pixel));
            out[2] = static_cast<char>(qRed(pixel));
            out[3] = 0;
        }
    }
    return dib;
}

}  // namespace

ResourceDib::~ResourceDib()
{
    Free();
}

int ResourceDib::Load(int id)
{
    return LoadByName(QString::number(id));
}

int ResourceDib::LoadByName(const QString& name)
{
    if (IsLoaded()) return 0;
    QByteArray bytes = ReadResource(":/bitmaps/" + name + ".bmp");
    // A .bmp file carries a 14-byte file header before the bitmap itself.
    if (bytes.size() >= 14 && bytes.startsWith("BM")) return LoadFromData(bytes.mid(14));
    // The program's own drawings (.svg, .png) stand in for a bitmap: drawn at their own size and taken as
    // a 32-bit bitmap.
    for (const char* ext : {".svg", ".png"}) {
        const QImage picture(":/bitmaps/" + name + ext);
        if (!picture.isNull()) return LoadFromData(DibOf(picture));
    }
    return 0;
}

int ResourceDib::LoadFromData(const QByteArray& dib)
{
    // Twelve bytes is the smallest header, and its last field, read at offset 10, ends exactly
    // there.
    if (IsLoaded() || dib.size() < 12) return 0;
    const int header = static_cast<int>(U32(dib, 0));
    int width = 0, height = 0, bits = 0, colours = 0, entry = 0;
    std::uint32_t compression = 0;
    if (header == 12) {
        // The short header has unsigned 16-bit sizes, three-byte palette entries and no
        // compression field.
        width = U16(dib, 4);
        height = U16(dib, 6);
        bits = U16(dib, 10);
        entry = 3;
        colours = bits <= 8 ? 1 << bits : 0;
    } else if (header >= 40 && dib.size() >= 40) {
        width = I32(dib, 4);
        height = I32(dib, 8);
        bits = U16(dib, 14);
        compression = U32(dib, 16);
        const std::uint32_t used = U32(dib, 32);
        entry = 4;
        // A stored count of 0 means the full palette: 8 bits give 256. The cap keeps a huge count
        // from turning negative in the cast.
        colours = used ? static_cast<int>(std::min<std::uint32_t>(used, 1u << 24)) : (bits < 24 ? 1 << bits : 1 << 24);
    } else {
        return 0;
    }
    // A negative height means top-down rows and is allowed; its lower limit also keeps std::abs
    // within range.
    if (width <= 0 || height == 0 || height < -32768 || width > 32768 || height > 32768) return 0;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
    // The palette holds at most what the bit count can address, and never more than 256 entries.
    int table = 0;
    if (bits <= 8) {
        colours = std::min(colours, 1 << bits);
        table = colours * entry;
    } else if (header == 40 && compression == 3) {
        // Only the 40-byte header has the masks after it; longer headers hold them inside.
        table = 12;  // the three colour masks of a bit-field picture
    }
    // The header is compared first, so the subtraction cannot go below zero, and no sum of
    // unchecked sizes is formed.
    if (header > dib.size() || table > dib.size() - header) return 0;
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, which makes 8
    // words or 32 bytes.
    const qint64 stride = ((static_cast<qint64>(width) * bits + 31) / 32) * 4;
    const qint64 rows = stride * std::abs(height);
    // Uncompressed rows must all be there; compressed ones are checked by the decoder.
    const bool plain = compression == 0 || compression == 3;
    if (plain && header + table + rows > dib.size()) return 0;

    // The decoder reads a file: a file header in front of the resource's bytes.
    QByteArray file("BM");
    const std::uint32_t size = qToLittleEndian(static_cast<std::uint32_t>(14 + dib.size()));
    // The pixels start after both headers and the table: with a 40-byte header and 256 four-byte
    // entries, at 14 + 40 + 1024 = 1078.
    const std::uint32_t offset = qToLittleEndian(static_cast<std::uint32_t>(14 + header + table));
    file.append(reinterpret_cast<const char*>(&size), 4);
    file.append(4, '\0');
    file.append(reinterpret_cast<const char*>(&offset), 4);
    QByteArray body = dib;
    if (header >= 40 && bits <= 8) {
        // The decoder is given the count the palette was held to.
        const std::uint32_t count = qToLittleEndian(static_cast<std::uint32_t>(colours));
        // Offset 32 is the header's count of used colours. Only the decoder's copy is changed, not
        // the bytes kept in data_.
        std::memcpy(body.data() + 32, &count, 4);
    }
    file.append(body);
    QImage image = QImage::fromData(file, "BMP");
    if (image.isNull()) return 0;

    // The members are set only after the decoder has succeeded, so a failed load leaves the object
    // empty.
    data_ = dib;
    headerSize_ = header;
    width_ = width;
    height_ = std::abs(height);
    bitCount_ = bits;
    colorCount_ = colours;
    tableBytes_ = table;
    image_ = std::move(image);
    palette_.clear();
    if (bits <= 8)
        for (int i = 0; i < colours; ++i) {
            const auto* e = reinterpret_cast<const uchar*>(dib.constData() + header + i * entry);
            // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
            palette_.append(qRgb(e[2], e[1], e[0]));
        }
    return 1;
}

void ResourceDib::Free()
{
    data_.clear();
    palette_.clear();
    image_ = QImage();
    headerSize_ = width_ = height_ = bitCount_ = colorCount_ = tableBytes_ = 0;
}

int ResourceDib::GetWidth() const { return IsLoaded() ? width_ : 0; }
int ResourceDib::GetHeight() const { return IsLoaded() ? height_ : 0; }
// Without a picture the two counts answer -1, while width and height answer 0.
int ResourceDib::GetBitCount() const { return IsLoaded() ? bitCount_ : -1; }
int ResourceDib::GetColorCount() const { return IsLoaded() ? colorCount_ : -1; }

const uchar* ResourceDib::GetBits() const
{
    if (!IsLoaded()) return nullptr;
    // Points into data_, so it is good only until Free or the end of the object. The rows keep the
    // order and compression of the resource.
    return reinterpret_cast<const uchar*>(data_.constData()) + headerSize_ + tableBytes_;
}

int ResourceDib::Draw(QPainter& painter, const QRect& destination, const QRect& source) const
{
    if (!IsLoaded()) return 0;
    // With equal sizes the picture is placed by its corner alone, with no scaling.
    if (destination.size() == source.size())
        painter.drawImage(destination.topLeft(), image_, source);
    else
        painter.drawImage(destination, image_, source);
    return 1;
}

int DrawTransparent(QPainter& destination, int x, int y, int width, int height, const QImage& source, int sourceX,
                    int sourceY)
{
    if (source.isNull() || width <= 0 || height <= 0) return 0;
    // The work is done on a copy, so the source keeps its pixels; the format needs an alpha
    // channel for the clearing below.
    QImage part = source.copy(sourceX, sourceY, width, height).convertToFormat(QImage::Format_ARGB32);
    if (part.isNull()) return 0;
    // The painter's background colour is the one left out. Alpha is masked off on both sides, so
    // only red, green and blue are compared, and the match must be exact.
    const QRgb clear = destination.background().color().rgb() & 0xFFFFFF;
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        for (int col = 0; col < part.width(); ++col)
            if ((line[col] & 0xFFFFFF) == clear) line[col] = 0;
    }
    destination.drawImage(x, y, part);
    return 1;
}

QPixmap ResourceBitmap(int id)
{
    const QString base = ":/bitmaps/" + QString::number(id);
    // The first form that loads wins, so a .bmp goes before a drawing of the same number; if none
    // loads, the pixmap is null.
    for (const char* ext : {".bmp", ".png", ".svg"}) {
        QPixmap picture(base + ext);
        if (!picture.isNull()) return picture;
    }
    return {};
}
