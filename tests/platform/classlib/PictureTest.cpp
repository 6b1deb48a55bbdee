// The program's pictures in both their forms, as the class library loads them from the resources.

#include <string>
#include <vector>

#include <QImage>

#include "platform/classlib/ResourceTable.h"
#include "platform/classlib/qt/QtResources.h"

#include <gtest/gtest.h>

namespace {

// Loads the icons and bitmaps listed in the resource table by id, so a picture added there is
// covered without a change here.
TEST(PictureTest, EachLargerFormIsDrawnWithItsOwnDetailNotDoubledFromTheSmallOne)
{
    struct Case {
        std::string name;
        Picture picture;
    };
    std::vector<Case> cases;
    const ResourceTable& resources = AfxGetResourceTable();
    for (const auto& [id, resource] : resources.icons)
        cases.push_back({"icon " + std::to_string(id), LoadResourceIcon(id)});
    for (const auto& [id, resource] : resources.bitmaps)
        cases.push_back({"bitmap " + std::to_string(id), LoadResourceBitmap(id)});
    // With no pictures the loop below would pass without checking a thing.
    ASSERT_FALSE(cases.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage small = c.picture.image.convertToFormat(QImage::Format_ARGB32);
        const QImage large = c.picture.image2x.convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(small.isNull());
        // The sizes must match first: images of different sizes are unequal anyway, and the
        // comparison below would prove nothing.
        ASSERT_EQ(large.size(), 2 * small.size());
        // FastTransformation samples the nearest pixel, so doubling turns one pixel into a 2 x 2
        // block.
        EXPECT_NE(large, small.scaled(large.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation))
            << "the larger form is the small one with its pixels doubled";
    }
}

} // namespace
