/*
 * Keeps an owner's list and each owned component's back pointer in step, whichever of the two is
 * destroyed first.
 */
#include "Classes.h"

#include <algorithm>

namespace vcl {

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner)
{
    if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* last = components_.back();
        // Cleared first, so the destructor run by delete leaves this list alone.
        last->owner_ = nullptr;
        components_.pop_back();
        delete last;
    }
}

} // namespace vcl
