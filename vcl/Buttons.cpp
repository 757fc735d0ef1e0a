/*
 * Implements a picture button that can be paired with a hover twin and can take caption, glyph,
 * key and modal result from a stock kind. The two buttons of a pair point at each other, so every
 * change of pairing updates both ends and the twin's focus proxy.
 */
#include "Buttons.h"

#include <string>

#include "Scheduler.h"

namespace vcl {

std::string TBitBtn::DefaultAccessibleName() const
{
    std::string name = TButton::DefaultAccessibleName();
    return name.empty() ? glyph_.Text : name;
}

TBitBtn::~TBitBtn()
{
    // Either button of a pair may be destroyed first, so the survivor's pointer is cleared.
    if (twin_) {
        twin_->base_ = nullptr;
        twin_->peer_->SetFocusProxy(nullptr);
    }
    if (base_) base_->twin_ = nullptr;
}

void TBitBtn::SetHoverTwin(TBitBtn* twin)
{
    AppScheduler().AboutToWrite();
    if (twin_) {
        twin_->base_ = nullptr;
        twin_->peer_->SetFocusProxy(nullptr);
    }
    twin_ = twin;
    if (!twin) return;
    // A twin taken from another face is unlinked there first, or two faces would point at it.
    if (twin->base_) twin->base_->twin_ = nullptr;
    twin->base_ = this;
    NoteActivity(this, "HoverTwin", twin->Name());
    twin->peer_->SetFocusProxy(peer_.get());
}

void TBitBtn::SetGlyph(const TGlyph& glyph)
{
    // Setting an equal glyph is not reported as activity.
    if (!(glyph == glyph_)) NoteActivity(this, "Glyph", glyph.Text);
    glyph_ = glyph;
    peer_->SetGlyph(glyph);
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    NoteActivity(this, "Kind", std::to_string(int(kind)));
    kind_ = kind;
    switch (kind) {
    case TBitBtnKind::bkOK:
        SetCaption("OK");
        SetGlyph(TGlyph::Stock(TGlyph::TKind::Check));
        SetDefault(true);
        ModalResult = mrOk;
        break;
    case TBitBtnKind::bkCancel:
        SetCaption("Cancel");
        SetGlyph(TGlyph::Stock(TGlyph::TKind::Cross));
        SetCancel(true);
        ModalResult = mrCancel;
        break;
    case TBitBtnKind::bkYes:
        SetCaption("&Yes");
        SetGlyph(TGlyph::Stock(TGlyph::TKind::Check));
        SetDefault(true);
        ModalResult = mrYes;
        break;
    case TBitBtnKind::bkCustom:
        break;
    }
}

} // namespace vcl
