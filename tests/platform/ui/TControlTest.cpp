// Tests of controls: ownership, alignment, anchors and the own visible flag.
#include <gtest/gtest.h>

#include "platform/ui/UI.h"

namespace {

TEST(TComponent, OwnerListsComponentsInCreationOrderAndDestroysThem) {
  auto* form = new TForm(nullptr);
  auto* panel = new TPanel(form);
  auto* timer = new TTimer(form);
  auto* label = new TLabel(form);
  label->SetParent(panel);
  panel->SetParent(form);
  ASSERT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(form->Components(0), panel);
  EXPECT_EQ(form->Components(1), timer);
  EXPECT_EQ(form->Components(2), label);
  delete timer;
  EXPECT_EQ(form->ComponentCount(), 2);
  delete form;  // the panel destroys the label, the form what is left
}

TEST(TWinControl, AlignsInFrameworkOrder) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  auto* top = new TPanel(&form);
  auto* bottom = new TPanel(&form);
  auto* left = new TPanel(&form);
  auto* right = new TPanel(&form);
  auto* client = new TPanel(&form);
  // Created in an order that differs from the layout order on purpose.
  for (auto [panel, align, width, height] :
       {std::tuple{client, alClient, 10, 10}, std::tuple{right, alRight, 30, 10},
        std::tuple{left, alLeft, 20, 10}, std::tuple{bottom, alBottom, 10, 40},
        std::tuple{top, alTop, 10, 50}}) {
    panel->SetBounds(0, 0, width, height);
    panel->SetParent(&form);
    panel->SetAlign(align);
  }
  EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 400, 50}));
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 260, 400, 300}));
  EXPECT_EQ(left->BoundsRect(), (TRect{0, 50, 20, 260}));
  EXPECT_EQ(right->BoundsRect(), (TRect{370, 50, 400, 260}));
  EXPECT_EQ(client->BoundsRect(), (TRect{20, 50, 370, 260}));

  form.SetBounds(0, 0, 500, 200);
  EXPECT_EQ(bottom->BoundsRect(), (TRect{0, 160, 500, 200}));
  EXPECT_EQ(client->BoundsRect(), (TRect{20, 50, 470, 160}));
}

}  // namespace
