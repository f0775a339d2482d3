// This file implements TComponent: ownership and the owner's list in creation order.
#include "platform/ui/TComponent.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // A component may destroy others while it goes (a container its children), so take the last
  // one each time instead of walking a list that changes.
  while (!FComponents.empty()) delete FComponents.back();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* component : FComponents) {
    if (component->Name() == name) return component;
  }
  return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* component) {
  auto found = std::find(FComponents.begin(), FComponents.end(), component);
  if (found == FComponents.end()) return;
  FComponents.erase(found);
  component->FOwner = nullptr;
}
