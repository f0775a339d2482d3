// This file declares the Qt side of the component layer: embedding a form in a foreign widget,
// rendering controls to images and converting pictures.
#pragma once

#include <QImage>

#include "platform/ui/TBitmap.h"

class QWidget;
class TControl;
class TForm;

// Puts the form inside parent (nullptr: a window of its own again). The form keeps its bounds
// relative to the parent widget; the caller sizes it.
void SetParentWidget(TForm* form, QWidget* parent);
// Renders the control and its visible children as they would appear on screen.
QImage RenderControl(TControl* control);
TBitmap BitmapFromImage(const QImage& image);
