// Tests of the control's drawn artwork: sizes, colour depth, masks and the colours that matter.
#include "control/PravexArtwork.h"

#include <gtest/gtest.h>

#include <QColor>
#include <set>

namespace {

// Draws the artwork afresh in each test and checks size, pixel format and a few telling pixels
// instead of comparing whole pictures. The logos are also scanned pixel by pixel to count the
// colours really drawn, since a colour table may hold entries that no pixel uses.
TEST(PravexArtwork, ProductLogoIsSixteenColoursAt120By24) {
  const QImage logo = DrawProductLogo();
  EXPECT_EQ(logo.size(), QSize(120, 24));
  EXPECT_EQ(logo.format(), QImage::Format_Indexed8);
  EXPECT_LE(logo.colorCount(), 16);
  std::set<QRgb> used;
  for (int y = 0; y < logo.height(); ++y)
    for (int x = 0; x < logo.width(); ++x) used.insert(logo.pixel(x, y));
  EXPECT_GE(used.size(), 3u) << "background, gear and lettering";
  EXPECT_EQ(logo.pixel(0, 23), qRgb(255, 255, 255)) << "the transparent colour sits bottom left";
  EXPECT_TRUE(used.count(qRgb(0, 128, 128))) << "the teal gear";
}

TEST(PravexArtwork, MakerLogoIsTrueColourAt80By43) {
  const QImage logo = DrawMakerLogo();
  EXPECT_EQ(logo.size(), QSize(80, 43));
  // A depth of 32 with no alpha channel means that the fourth byte of a pixel carries no
  // transparency.
  EXPECT_EQ(logo.depth(), 32);
  EXPECT_FALSE(logo.hasAlphaChannel());
  std::set<QRgb> used;
  for (int y = 0; y < logo.height(); ++y)
    for (int x = 0; x < logo.width(); ++x) used.insert(logo.pixel(x, y));
  EXPECT_GT(used.size(), 16u) << "a gradient needs more than a palette";
}

TEST(PravexArtwork, LampsAreRedAndGreenWithAGreyRingAndAMask) {
  for (bool connected : {false, true}) {
    const QImage lamp = DrawLamp(connected);
    EXPECT_EQ(lamp.size(), QSize(16, 16));
    ASSERT_TRUE(lamp.hasAlphaChannel());
    EXPECT_EQ(qAlpha(lamp.pixel(0, 0)), 0) << "corners are masked out";
    const QColor centre = QColor::fromRgba(lamp.pixel(8, 8));
    // A ratio is tested, not an exact colour, so shading may vary: with a red of 60 the green must
    // be at least 121.
    if (connected)
      EXPECT_GT(centre.green(), 2 * centre.red());
    else
      EXPECT_GT(centre.red(), 2 * centre.green());
    const QColor ring = QColor::fromRgba(lamp.pixel(8, 1));
    EXPECT_EQ(ring.red(), ring.green()) << "the ring is grey";
    // Together with the check before it, this makes all three channels equal, which is what grey
    // means.
    EXPECT_EQ(ring.green(), ring.blue());
  }
}

TEST(PravexArtwork, GearCentreIsSeeThroughOrBlack) {
  const QImage free = DrawGear(false);
  const QImage queued = DrawGear(true);
  for (const QImage& gear : {free, queued}) {
    EXPECT_EQ(gear.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(gear.pixel(0, 0)), 0);
    // Row 4 lies above the centre, on the gear's body and outside the hole tested below.
    const QColor body = QColor::fromRgba(gear.pixel(8, 4));
    EXPECT_EQ(body.alpha(), 255);
    EXPECT_EQ(body.rgb(), qRgb(0, 128, 128)) << "teal";
  }
  // The centre is the one pixel tested here that tells the two gears apart: fully transparent when
  // free, opaque black when queued.
  EXPECT_EQ(qAlpha(free.pixel(8, 8)), 0);
  EXPECT_EQ(queued.pixel(8, 8), qRgba(0, 0, 0, 255));
}

}  // namespace
