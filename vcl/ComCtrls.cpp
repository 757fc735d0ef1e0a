/*
 * Setters and input handling for the rich-text box and the track bar. Bevel setters store one part
 * and send all three to the widget. The track bar keeps its position within its range, and the
 * user's moves run through the same setter as the program's.
 */
#include "ComCtrls.h"

#include <algorithm>
#include <string>

#include "Forms.h"
#include "Scheduler.h"

namespace vcl {

// Editors -----------------------------------------------------------------------

TRichEdit::TRichEdit(TComponent* owner) : TWinControl(owner, TPeerKind::RichEdit)
{
    SetTabStop(true);
    SetColor(clWindow);
}

void TRichEdit::SetBevelKind(TBevelKind kind)
{
    AppScheduler().AboutToWrite();
    bevelKind_ = kind;
    peer_->SetBevels(bevelKind_, bevelInner_, bevelOuter_);
}

void TRichEdit::SetBevelInner(TBevelCut cut)
{
    AppScheduler().AboutToWrite();
    bevelInner_ = cut;
    peer_->SetBevels(bevelKind_, bevelInner_, bevelOuter_);
}

void TRichEdit::SetBevelOuter(TBevelCut cut)
{
    AppScheduler().AboutToWrite();
    bevelOuter_ = cut;
    peer_->SetBevels(bevelKind_, bevelInner_, bevelOuter_);
}

// Track bars ------------------------------------------------------------------------

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, TPeerKind::TrackBar)
{
    peer_->SetRange(min_, max_);
    peer_->SetPosition(position_);
}

void TTrackBar::SetRange(int min, int max)
{
    // Compared with the corrected maximum: asking for 5 to 3 stores 5 to 5.
    if (min != min_ || std::max(min, max) != max_) NoteActivity(this, "Range", std::to_string(min) + "," + std::to_string(max));
    min_ = min;
    max_ = std::max(min, max);
    peer_->SetRange(min_, max_);
    // Clamps the old position into the new range: 8 in 0 to 5 becomes 5 and raises the change
    // event.
    SetPosition(position_);
}

void TTrackBar::SetPosition(int position)
{
    position = std::clamp(position, min_, max_);
    if (position == position_) {
        // Written even when unchanged, since the widget may stand elsewhere after the user moved
        // it.
        peer_->SetPosition(position);
        return;
    }
    NoteActivity(this, "Position", std::to_string(position));
    position_ = position;
    peer_->SetPosition(position);
    Change();
}

void TTrackBar::UserChangedValue(int value)
{
    NoteActivity();
    if (!TakesInput()) {
        // Refused input is undone by putting the widget back.
        peer_->SetPosition(position_);
        return;
    }
    Application->Guard([&] { SetPosition(value); });
}

} // namespace vcl
