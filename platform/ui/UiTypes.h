// This file declares the small value types of the component layer: colours, sets, alignment,
// anchors, shift states, points, rectangles, cursors and the virtual-key codes.
#pragma once

#include <cstdint>
#include <initializer_list>

// A colour as 0x00BBGGRR; values with the high bit set name a system colour.
using TColor = std::int32_t;

// Each part is cut to its low byte, not clamped, so 256 becomes 0. Red goes lowest: RGB(0, 120,
// 215) gives 0xD77800.
constexpr TColor RGB(int red, int green, int blue) {
  return static_cast<TColor>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

constexpr TColor clBlack = 0x000000;
// Red is the low byte, the reverse of web notation: 0x000080 is a dark red here, and navy is
// 0x800000.
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// Neither clNone nor clDefault has the high bit set, so ColorToRGB masks them like plain colours
// and gives white for clNone and black for clDefault. Compare with them before converting.
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// System colours: the high bit and the system colour index.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
// ColorToRGB looks up the low byte, here 5, and gives white. An index that it does not list comes
// out as RGB(192, 192, 192), so a new system colour needs a case there.
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clInfoBk = clSystemColor | 24;

// The plain 0x00BBGGRR value of a colour, system colours resolved to their classic values.
TColor ColorToRGB(TColor color);

// A small set of enumeration values that are numbered 0 to 31.
template <typename E>
class TSet {
public:
  constexpr TSet() = default;
  // Repeated values do no harm, as they set the same bit. TAnchors{akLeft, akRight} sets bits 0
  // and 2, so Bits() is 5.
  constexpr TSet(std::initializer_list<E> values) {
    for (E value : values) FBits |= Bit(value);
  }
  constexpr bool Contains(E value) const { return (FBits & Bit(value)) != 0; }
  // Include and Exclude change this set and return it for chaining, while the operators below
  // leave both operands alone.
  constexpr TSet& Include(E value) { FBits |= Bit(value); return *this; }
  constexpr TSet& Exclude(E value) { FBits &= ~Bit(value); return *this; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr std::uint32_t Bits() const { return FBits; }
  constexpr TSet operator+(TSet other) const { return FromBits(FBits | other.FBits); }
  // Values found only in other are ignored: {akLeft, akTop} - {akTop, akRight} is 3 & ~6 = 1,
  // which leaves akLeft.
  constexpr TSet operator-(TSet other) const { return FromBits(FBits & ~other.FBits); }
  // The intersection: the values that both sets hold.
  constexpr TSet operator*(TSet other) const { return FromBits(FBits & other.FBits); }
  constexpr bool operator==(const TSet&) const = default;
  // Takes the bits as they are, without checking that they match values of E.
  static constexpr TSet FromBits(std::uint32_t bits) { TSet set; set.FBits = bits; return set; }

private:
  // A shift by 32 or more is undefined, hence the limit of 31 on the values. The unsigned 1 lets
  // value 31 use the top bit.
  static constexpr std::uint32_t Bit(E value) { return 1u << static_cast<unsigned>(value); }
  std::uint32_t FBits = 0;
};

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;

// The order fixes each value's bit in TShiftState, so inserting an item changes what Bits() means
// for those after it.
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
// bvSpace takes up room like the other bevels but draws nothing, while bvNone does neither.
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

// Right and Bottom lie just outside the area: Left 0 and Right 50 give a width of 50 and hold X
// from 0 to 49. QRect's right() is the last pixel inside, so convert through Width() and Height().
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool Contains(TPoint point) const {
    // The half-open test lets neighbours share an edge without both holding a point on it. A
    // rectangle of zero or negative size holds no point.
    return point.X >= Left && point.X < Right && point.Y >= Top && point.Y < Bottom;
  }
  bool operator==(const TRect&) const = default;
};

// Cursor identifiers with their classic values.
using TCursor = int;
// ToQCursor has no case for crDefault or crArrow; both fall to its default, the arrow, as would a
// new identifier without a case there.
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crHandPoint = -21;

// Virtual-key codes passed to key-down handlers.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_TAB = 9;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_SHIFT = 16;
constexpr std::uint16_t VK_CONTROL = 17;
// The Alt key.
constexpr std::uint16_t VK_MENU = 18;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_SPACE = 32;
// VK_PRIOR and VK_NEXT are Page Up and Page Down.
constexpr std::uint16_t VK_PRIOR = 33;
constexpr std::uint16_t VK_NEXT = 34;
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_LEFT = 37;
constexpr std::uint16_t VK_UP = 38;
constexpr std::uint16_t VK_RIGHT = 39;
constexpr std::uint16_t VK_DOWN = 40;
constexpr std::uint16_t VK_INSERT = 45;
constexpr std::uint16_t VK_DELETE = 46;
constexpr std::uint16_t VK_F1 = 112;
