// The main window and the table page on a screen of twice the density (QT_SCALE_FACTOR=2): the
// same layout in logical pixels, and pictures drawn from their larger forms. Each scale runs in a
// process of its own, since the scale is fixed when the application starts.

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include "FixtureDb.h"
#include "RunProgram.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// What quillory-screenshot saw at one scale.
struct Shot {
    QImage main;
    QImage page;
    std::vector<std::string> widgets;      // "WINDOW CLASS X Y WIDTH HEIGHT" in logical pixels
    std::map<std::string, QRect> pictures; // logical pixels of the main window
};

Shot TakeShot(const TempDir& dir, const std::string& database, const std::string& scale)
{
    const std::string main = dir.File("main-" + scale + ".png");
    const std::string page = dir.File("page-" + scale + ".png");
    const std::string layout = dir.File("layout-" + scale + ".txt");
    const ProgramResult run =
        RunProgram({"env", "QT_SCALE_FACTOR=" + scale, QUILLORY_SCREENSHOT, database, main, page, layout});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    Shot shot;
    shot.main = QImage(QString::fromStdString(main)).convertToFormat(QImage::Format_RGB32);
    shot.page = QImage(QString::fromStdString(page)).convertToFormat(QImage::Format_RGB32);
    std::ifstream in(layout);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind;
        std::getline(words >> std::ws, name);
        if (kind == "widget") {
            shot.widgets.push_back(name);
        } else if (kind == "picture") {
            std::istringstream fields(name);
            int x = 0, y = 0, width = 0, height = 0;
            fields >> name >> x >> y >> width >> height;
            shot.pictures[name] = QRect(x, y, width, height);
        }
    }
    return shot;
}

std::set<QRgb> Colours(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

TEST(HighDensity, TwiceTheScaleKeepsTheLayoutAndDrawsPicturesFromTheirLargerForms)
{
    TempDir dir;
    const std::string database = dir.File("shop.sdf");
    CreateDatabase(database,
                   "CREATE TABLE Orders (OrderId INTEGER PRIMARY KEY, CustomerId INT, OrderDate DATETIME);"
                   "INSERT INTO Orders VALUES (1001, 1, '2023-06-01 10:00:00'), (1002, 2, NULL);");
    const Shot one = TakeShot(dir, database, "1");
    const Shot two = TakeShot(dir, database, "2");
    ASSERT_FALSE(one.main.isNull());
    ASSERT_FALSE(one.page.isNull());
    ASSERT_FALSE(one.widgets.empty());

    EXPECT_EQ(two.widgets, one.widgets);
    EXPECT_EQ(two.main.size(), 2 * one.main.size());
    EXPECT_EQ(two.page.size(), 2 * one.page.size());

    ASSERT_EQ(one.pictures.size(), 2u);
    ASSERT_EQ(two.pictures, one.pictures);
    for (const auto& [name, area] : one.pictures) {
        SCOPED_TRACE(name);
        const QImage small = one.main.copy(area);
        const QImage large = two.main.copy(QRect(2 * area.topLeft(), 2 * area.size()));
        // Pixel doubling would show the small form's steps; the larger form adds detail there.
        EXPECT_TRUE(large != small.scaled(2 * area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation))
            << "the picture is the small form with its pixels doubled";
        // A smoothed enlargement would blend colours; the larger form has none that the small lacks.
        const std::set<QRgb> smallColours = Colours(small);
        int blended = 0;
        for (QRgb colour : Colours(large))
            blended += smallColours.count(colour) == 0;
        EXPECT_EQ(blended, 0);
    }
}

} // namespace
