// This file implements TLabel.
#include "platform/ui/TLabel.h"

#include <QFontMetrics>
#include <QPainter>

#include "platform/ui/UiInternal.h"

namespace {

// Turns a caption into lines of text, draws them and fits the label's size to them. Painting and
// measuring both go through this conversion and the same font, so the measured size matches what
// is drawn. Changes of caption, font or wrapping lead to AdjustSize, which does nothing until the
// widget exists or while auto-size is off.
QString DisplayText(const std::string& caption) {
  QString text = ToQString(caption);
  // Pairs go first; otherwise the next step would leave two line breaks for one "\r\n".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  auto* widget = new PaintedWidget;
  widget->SetPaint([this](QPainter& painter) {
    const QRect rect(0, 0, Width(), Height());
    if (!Transparent()) painter.fillRect(rect, ToQColor(Color()));
    painter.setFont(ToQFont(*Font()));
    painter.setPen(ToQColor(Enabled() ? Font()->Color() : clBtnShadow));
    int flags = FAlignment == taLeftJustify    ? Qt::AlignLeft
                : FAlignment == taRightJustify ? Qt::AlignRight
                                               : Qt::AlignHCenter;
    flags |= FLayout == tlTop ? Qt::AlignTop : FLayout == tlCenter ? Qt::AlignVCenter
                                                                   : Qt::AlignBottom;
    if (FWordWrap) flags |= Qt::TextWordWrap;
    painter.drawText(rect, flags, DisplayText(Caption()));
  });
  InitWidget(widget);
  SetBounds(0, 0, 65, 13);
  AdjustSize();
}

void TLabel::SetAutoSize(bool autoSize) {
  FAutoSize = autoSize;
  AdjustSize();
}

void TLabel::SetAlignment(TAlignment alignment) {
  FAlignment = alignment;
  Invalidate();
}

void TLabel::SetWordWrap(bool wordWrap) {
  FWordWrap = wordWrap;
  AdjustSize();
  // The new wrapping can break lines differently even when the size stays the same, so a repaint
  // is asked for as well.
  Invalidate();
}

void TLabel::SetLayout(TTextLayout layout) {
  FLayout = layout;
  Invalidate();
}

void TLabel::CaptionChanged() {
  AdjustSize();
  Invalidate();
}

void TLabel::AppearanceChanged() {
  TControl::AppearanceChanged();
  AdjustSize();
}

void TLabel::AdjustSize() {
  if (!FAutoSize || !Widget()) return;
  const QFontMetrics metrics(ToQFont(*Font()));
  const QString text = DisplayText(Caption());
  if (FWordWrap) {
    // The width is fixed and the height practically unlimited, so the text wraps at the label's
    // present width and only the height follows it.
    const QRect bounds =
        metrics.boundingRect(QRect(0, 0, std::max(Width(), 1), 100000), Qt::TextWordWrap, text);
    ChangeSize(Width(), text.isEmpty() ? metrics.height() : bounds.height());
  } else {
    // An empty caption is measured as one blank, so the label keeps the height of a line.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0,
                                              text.isEmpty() ? QStringLiteral(" ") : text);
    ChangeSize(bounds.width(), std::max(bounds.height(), metrics.height()));
  }
  // ChangeSize does not tell the parent, so an aligned label asks for the new layout here to let
  // its neighbours move.
  if (Align() != alNone && Parent()) Parent()->Realign();
}
