// Pictures from the bytes of a picture file, as the cell viewer shows a blob.

#include <cstdint>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/qt/QtGdi.h"

#include <gtest/gtest.h>

namespace {

// Encodes in memory, so the tests need no picture files. One flat colour compresses well, so even
// the 4,200 by 4,200 PNG is a small file and its size lies in the decoded pixels.
QByteArray PictureFile(const char* format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The CRC-32 that PNG uses, one bit at a time. Subtracting the low bit from 0 gives a mask of all
// ones or all zeros, which applies the polynomial only when that bit is set. The cast to unsigned
// char keeps a byte of 0x80 or more from sign-extending into the upper bits.
std::uint32_t Crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header says it is width by height, its header's check sum mended, so that only
// its size is wrong.
QByteArray PngClaiming(std::uint32_t width, std::uint32_t height)
{
    QByteArray bytes = PictureFile("PNG", QSize(4, 4));
    // The signature (8 bytes), then IHDR: length (4), type (4), width (4), height (4) ...
    const auto put = [&bytes](int at, std::uint32_t value) {
        // PNG numbers have their high byte first: 40,000 is 0x9C40 and is written as 00 00 9C 40.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * (3 - i)));
    };
    put(16, width);
    put(20, height);
    // Comes after both sizes, since the sum covers them. It runs over the type and the 13 data
    // bytes but not the length: 17 bytes from 12, so the sum itself is stored at 29.
    put(29, Crc32(bytes.mid(12, 17)));
    return bytes;
}

TEST(BitmapTest, LoadsPictureFilesAndRefusesWhatIsNoneOrTooLarge)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool loads;
        QSize size;
    };
    // At 4 bytes a pixel the two real large PNGs lie on either side of the size limit. The mended
    // 4 by 4 header must load, which shows that the 40,000 by 40,000 one is not refused for a bad
    // check sum.
    const Case cases[] = {
        {"PNG", PictureFile("PNG", QSize(16, 12)), true, QSize(16, 12)},
        {"JPEG", PictureFile("JPEG", QSize(20, 10)), true, QSize(20, 10)},
        {"BMP", PictureFile("BMP", QSize(3, 5)), true, QSize(3, 5)},
        {"WebP", PictureFile("WEBP", QSize(8, 6)), true, QSize(8, 6)},
        {"the PNG's header mended", PngClaiming(4, 4), true, QSize(4, 4)},
        {"a PNG of 2,000 by 2,000 pixels (16 MB)", PictureFile("PNG", QSize(2000, 2000)), true, QSize(2000, 2000)},
        {"a PNG of 4,200 by 4,200 pixels (70 MB)", PictureFile("PNG", QSize(4200, 4200)), false, QSize()},
        {"a PNG claiming 40,000 by 40,000 pixels", PngClaiming(40000, 40000), false, QSize()},
        {"text", QByteArray("not a picture at all"), false, QSize()},
        {"a PNG cut short", PictureFile("PNG", QSize(16, 12)).left(40), false, QSize()},
        {"nothing", QByteArray(), false, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CBitmap bitmap;
        EXPECT_EQ(bitmap.LoadFromFileBytes(c.bytes.constData(), static_cast<std::size_t>(c.bytes.size())) != FALSE,
                  c.loads);
        EXPECT_EQ(bitmap.GetSafeHandle() != nullptr, c.loads);
        // A failed EXPECT does not stop the test, so the handle is tested again before it is
        // followed.
        if (c.loads && bitmap.GetSafeHandle()) {
            EXPECT_EQ(bitmap.GetSafeHandle()->picture.image.size(), c.size);
        }
    }
}

} // namespace
