// This file declares the control's artwork: the product and maker logos, the lamps and the gears.
#pragma once

#include <QImage>

// The pictures are drawn by code, so the repository holds no binary artwork and every size and
// colour stays reviewable. Each call draws afresh; callers keep what they need.

// The product logo: 120 x 24 pixels of 16 colours (an indexed image with a 16-entry colour table
// of the classic VGA colours). Its white background is the colour that a transparent picture
// leaves out.
QImage DrawProductLogo();

// The maker's logo: 80 x 43 pixels, true colour.
QImage DrawMakerLogo();

// The connection lamp, 16 x 16 with an alpha mask: a red lamp with a grey ring when not
// connected, the same lamp green when connected.
QImage DrawLamp(bool connected);

// The queue mark, 16 x 16 with an alpha mask: a teal gear whose centre is see-through when not
// queued and filled black when queued.
QImage DrawGear(bool queued);
