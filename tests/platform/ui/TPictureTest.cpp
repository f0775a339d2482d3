// Tests of pictures: bitmaps from BMP files, image lists with masks and the image control.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <vector>

#include "UiTestSupport.h"
#include "platform/ui/UiQt.h"

namespace {

// Checks pictures from file to screen: bitmaps loaded from and saved to files, image lists that
// turn masks into see-through pixels, and the image control that places and draws a picture. Put16
// and Put32 append numbers low byte first, as the BMP format wants, and WriteSixteenColourBmp uses
// them to build a test file whose pixel colours follow from their position. The files go to the
// test temp directory, and the tests without a form call Application->Initialize() before they
// touch a bitmap.
void Put16(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  bytes.push_back(value & 0xFF);
  bytes.push_back((value >> 8) & 0xFF);
}

// Writes the low half first, so 2835 (0x0B13) becomes the bytes 13 0B 00 00.
void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  Put16(bytes, value & 0xFFFF);
  Put16(bytes, value >> 16);
}

// A 16-colour (4 bits per pixel) BMP file of width x height whose pixel (x, y) has palette
// index (x + y) % 16; palette entry i is RGB(i * 16, 255 - i * 16, i).
std::string WriteSixteenColourBmp(int width, int height) {
  // BMP rows are padded to a multiple of 4 bytes. A width of 120 gives (480 + 31) / 32 = 15 words,
  // or 60 bytes; a width of 3 needs 2 bytes and still takes 4.
  const int rowBytes = ((width * 4 + 31) / 32) * 4;
  // The pixels follow the 14-byte file header, the 40-byte info header and 16 palette entries of 4
  // bytes, so they start at byte 118.
  const std::uint32_t dataOffset = 14 + 40 + 16 * 4;
  std::vector<std::uint8_t> bytes = {'B', 'M'};
  Put32(bytes, dataOffset + rowBytes * height);
  Put32(bytes, 0);
  Put32(bytes, dataOffset);
  Put32(bytes, 40);
  Put32(bytes, width);
  // A positive height tells the reader that the rows are stored from the bottom up, which the row
  // loop below must match.
  Put32(bytes, height);
  Put16(bytes, 1);
  Put16(bytes, 4);
  Put32(bytes, 0);
  Put32(bytes, rowBytes * height);
  Put32(bytes, 2835);
  Put32(bytes, 2835);
  Put32(bytes, 16);
  Put32(bytes, 0);
  for (int index = 0; index < 16; ++index) {
    // A palette entry is stored as blue, green, red and a reserved zero, the reverse of the order
    // in RGB().
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(index),
                               static_cast<std::uint8_t>(255 - index * 16),
                               static_cast<std::uint8_t>(index * 16), 0});
  }
  for (int row = height - 1; row >= 0; --row) {  // bottom-up
    std::vector<std::uint8_t> line(rowBytes, 0);
    for (int x = 0; x < width; ++x) {
      const int index = (x + row) % 16;
      // A byte holds two pixels, the left one in the high half: in row 0, pixels 2 and 3 give
      // 0x23.
      line[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
    }
    bytes.insert(bytes.end(), line.begin(), line.end());
  }
  const std::string path = testing::TempDir() + "sixteen.bmp";
  // Binary mode keeps bytes of value 10 from being changed on Windows. The temporary stream closes
  // at the end of the statement, so the file is complete when its path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TEST(TBitmap, LoadsASixteenColourBmpFile) {
  Application->Initialize();
  TBitmap bitmap;
  bitmap.LoadFromFile(WriteSixteenColourBmp(120, 24));
  EXPECT_EQ(bitmap.Width(), 120);
  EXPECT_EQ(bitmap.Height(), 24);
  // The samples include both far corners: (119, 23) has index 142 % 16 = 14, hence RGB(224, 31,
  // 14). An upside-down load would show at (0, 0), which would then have index 23 % 16 = 7.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{119, 23}}) {
    const int index = (x + y) % 16;
    EXPECT_EQ(bitmap.Pixel(x, y), RGB(index * 16, 255 - index * 16, index)) << x << "," << y;
  }
}

TEST(TBitmap, FailedLoadsRaiseAndKeepThePicture) {
  Application->Initialize();
  TBitmap bitmap(4, 4);
  bitmap.SetPixel(1, 1, clRed);
  const std::string garbage = testing::TempDir() + "garbage.bmp";
  std::ofstream(garbage) << "not a picture";
  struct Case {
    std::string Path;
    const char* ClassName;
  };
  // A file that is not there and a file that is no picture must raise different exception classes.
  for (const Case& test : {Case{testing::TempDir() + "missing.bmp", "EFOpenError"},
                           Case{garbage, "EInvalidGraphic"}}) {
    SCOPED_TRACE(test.ClassName);
    try {
      bitmap.LoadFromFile(test.Path);
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_EQ(error.ClassName(), test.ClassName);
      EXPECT_FALSE(error.Message().empty());
    }
    // Both cases share one bitmap, so the size and the red pixel have to survive each failed load.
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Pixel(1, 1), clRed);
  }
}

TEST(TBitmap, SavesAndLoadsBmpAndPngWithPixelsKept) {
  Application->Initialize();
  TBitmap bitmap(3, 2);
  bitmap.SetPixel(2, 1, RGB(0, 128, 128));
  for (const char* name : {"saved.bmp", "saved.png"}) {
    SCOPED_TRACE(name);
    const std::string path = testing::TempDir() + name;
    ASSERT_TRUE(bitmap.SaveToFile(path));
    TBitmap loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.Pixel(2, 1), RGB(0, 128, 128));
    // This pixel was not set, so it also shows that a new bitmap starts out white and stays so
    // through the file.
    EXPECT_EQ(loaded.Pixel(0, 0), clWhite);
  }
  // Reading outside the 3 x 2 picture gives clNone and raises no error.
  EXPECT_EQ(bitmap.Pixel(5, 5), clNone);
}

TEST(TImageList, MasksMakePixelsSeeThrough) {
  Application->Initialize();
  TImageList list(nullptr);
  EXPECT_EQ(list.Width(), 16);
  EXPECT_EQ(list.Height(), 16);
  TBitmap lamp(16, 16);
  lamp.FillRect({4, 4, 12, 12}, clRed);
  TBitmap mask(16, 16);  // white: see-through
  // Black mask pixels are the ones that stay visible, here the same square as the red lamp.
  mask.FillRect({4, 4, 12, 12}, clBlack);
  EXPECT_EQ(list.Add(lamp, &mask), 0);
  TBitmap gear(16, 16);
  gear.FillRect({0, 0, 16, 16}, clTeal);
  gear.FillRect({6, 6, 10, 10}, clFuchsia);
  // Here one colour of the picture itself acts as the mask: the fuchsia square becomes
  // see-through.
  EXPECT_EQ(list.AddMasked(gear, clFuchsia), 1);
  EXPECT_EQ(list.Add(TBitmap(32, 32), nullptr), 2);  // scaled to the list's size
  ASSERT_EQ(list.Count(), 3);

  TBitmap copy;
  ASSERT_TRUE(list.GetBitmap(0, &copy));
  EXPECT_EQ(copy.Pixel(0, 0), clNone);
  EXPECT_EQ(copy.Pixel(8, 8), clRed);
  // The same bitmap is filled again, so the second image must fully replace the first, see-through
  // pixels included.
  ASSERT_TRUE(list.GetBitmap(1, &copy));
  EXPECT_EQ(copy.Pixel(8, 8), clNone);
  EXPECT_EQ(copy.Pixel(1, 1), clTeal);
  EXPECT_EQ(list.Image(2).Width(), 16);
  EXPECT_EQ(list.Image(2).Pixel(15, 15), clWhite);
  // Index 3 is one past the end; it and a negative index are refused with false.
  EXPECT_FALSE(list.GetBitmap(3, &copy));
  EXPECT_FALSE(list.GetBitmap(-1, &copy));
  list.Delete(0);
  EXPECT_EQ(list.Count(), 2);
}

// One placement to check. The expected rectangle is given by its edges, so {25, 20, 75, 40} is a
// 50 x 20 picture at (25, 20).
struct PlacementCase {
  const char* Name;
  int PictureWidth, PictureHeight;
  bool Stretch, Proportional, Center;
  TRect Expected;  // in a 100 x 60 box
};

TEST(TImage, PlacesThePictureByStretchProportionalAndCenter) {
  // Proportional placement scales by the smaller ratio. 200 x 60 in 100 x 60 takes min(0.5, 1),
  // giving 100 x 30 centred at top (60 - 30) / 2 = 15. Enlarging needs Stretch as well: 50 x 20
  // then takes min(2, 3) and becomes 100 x 40, while 10 x 30 takes min(10, 2) and becomes 20 x 60.
  const PlacementCase cases[] = {
      {"as it is", 50, 20, false, false, false, {0, 0, 50, 20}},
      {"centred", 50, 20, false, false, true, {25, 20, 75, 40}},
      {"stretched", 50, 20, true, false, false, {0, 0, 100, 60}},
      {"proportional keeps a smaller picture", 50, 20, false, true, true, {25, 20, 75, 40}},
      {"proportional shrinks a larger one", 200, 60, false, true, true, {0, 15, 100, 45}},
      {"proportional stretch fits", 50, 20, true, true, true, {0, 10, 100, 50}},
      {"proportional stretch on a tall picture", 10, 30, true, true, false, {0, 0, 20, 60}},
  };
  for (const PlacementCase& test : cases) {
    SCOPED_TRACE(test.Name);
    TForm form(nullptr);
    auto* image = new TImage(&form);
    image->SetParent(&form);
    image->SetBounds(0, 0, 100, 60);
    // Without a picture there is nothing to place, and the rectangle is empty.
    EXPECT_EQ(image->DestRect(), TRect{});
    image->Picture()->Bitmap()->SetSize(test.PictureWidth, test.PictureHeight);
    image->SetStretch(test.Stretch);
    image->SetProportional(test.Proportional);
    image->SetCenter(test.Center);
    EXPECT_EQ(image->DestRect(), test.Expected);
  }
}

TEST(TImage, TransparentPicturesLetTheParentShowThrough) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 60, 30);
  form.SetColor(RGB(255, 255, 232));
  TImageList lamps(&form);
  TBitmap lamp(16, 16);
  lamp.FillRect({0, 0, 16, 16}, clLime);
  TBitmap mask(16, 16);
  mask.FillRect({4, 4, 12, 12}, clBlack);
  lamps.Add(lamp, &mask);
  // From an image list: the masked pixels are left out.
  auto* connection = new TImage(&form);
  connection->SetParent(&form);
  connection->SetBounds(0, 0, 16, 16);
  // The list writes straight into the control's own bitmap, see-through pixels included.
  ASSERT_TRUE(lamps.GetBitmap(0, connection->Picture()->Bitmap()));
  // From a bitmap with a white background: left out only while transparent.
  auto* logo = new TImage(&form);
  logo->SetParent(&form);
  logo->SetBounds(30, 0, 20, 20);
  logo->Picture()->Bitmap()->SetSize(20, 20);
  logo->Picture()->Bitmap()->FillRect({5, 5, 15, 15}, clNavy);
  form.Show();
  QImage shot = RenderControl(&form);
  EXPECT_EQ(shot.pixelColor(1, 1), QColor(255, 255, 232));
  EXPECT_EQ(shot.pixelColor(8, 8), QColor(0, 255, 0));
  // The logo starts at x = 30, so this is its pixel (1, 1), part of the white border round the
  // navy square.
  EXPECT_EQ(shot.pixelColor(31, 1), QColor(255, 255, 255));
  logo->SetTransparent(true);
  // A rendered image is a snapshot, so the change shows only in a new one.
  shot = RenderControl(&form);
  EXPECT_EQ(shot.pixelColor(31, 1), QColor(255, 255, 232));
  EXPECT_EQ(shot.pixelColor(40, 10), QColor(0, 0, 128));
}

}  // namespace
