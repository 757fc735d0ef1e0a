// Where a window stands: the place and size of its outer frame, handed to
// the window system and read back from it. Internal to the back end.
//
// Top and left are the outer frame's, whoever draws the frame. Qt places a
// window by its frame only when it already knows the frame, so the place is
// always handed to Qt as a frame position (the window manager then puts the
// frame's corner there) and read back from the window system.
//
// Compositors that manage X windows without publishing their frames take a
// window's place only from where it was created (Weston) or from their own
// interface (sway): there every showing creates the window anew at its
// place, and the frame is learnt from where the compositor put the window.
#pragma once
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

#include "Peer.h"
#include "X11Window.h"

namespace vcl::qt {

// True when the window manager frames windows without saying how (see above).
bool PlacedAtCreation();
// Counts the user's presses of keys and buttons.
unsigned& UserPresses();

// The place and size a form asks for, kept for its window: the window itself
// is shown, hidden and given its hints by the form's peer.
class WindowPlacement {
public:
    explicit WindowPlacement(QWidget* window) : w_(window) {}

    // Whether the user may size the window; a fixed one is held to its size.
    void SetBorderStyle(TBorderStyle style) { style_ = style; }
    void SetClientSize(int w, int h);
    void SetOuterSize(int w, int h);
    void ApplySize();
    // False when the window has to be shown anew to stand at its new place.
    bool MoveFrame(int l, int t);
    QPoint Frame() const;
    // Keeps where the shown window is, for its next showing.
    void Remember();
    bool OffScreen() const;

    // Before the window system's window is made, and once it is made and
    // carries the window manager's hints.
    void BeforeCreation();
    void Place();
    void FollowCompositor();
    void Moved();

private:
    x11::Extents Decoration() const;
    QPoint ActualFrame() const;
    void Requested();
    static constexpr std::chrono::milliseconds kSettleTime{1000};
    bool Learn() const;
    void Follow(std::function<bool()> step);

    QPointer<QWidget> w_;
    TBorderStyle style_ = TBorderStyle::bsSizeable;
    int cw_ = 0, ch_ = 0;
    bool outer_ = false;
    QPoint frame_;
    bool placed_ = false;
    mutable bool pending_ = false;
    bool compositorMoved_ = false;
    QPointer<QTimer> follower_;
    std::chrono::steady_clock::time_point requested_;
};

} // namespace vcl::qt
