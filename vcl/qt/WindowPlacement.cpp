// Where a window stands (WindowPlacement.h): the frame asked for, kept until
// the window system has put it there, and the frame round the window learnt.
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "WindowPlacement.h"

namespace vcl::qt {

namespace {

// The frame a compositor put round our windows, learnt from the first window
// it placed; all our framed windows carry the same one.
QPoint& LearntFrame()
{
    static QPoint offset(-1, -1);
    return offset;
}

} // namespace

bool PlacedAtCreation()
{
    static int known = -1;
    if (known < 0 && x11::Available()) known = x11::FramesUnpublished() ? 1 : 0;
    return known == 1;
}

unsigned& UserPresses()
{
    static unsigned presses = 0;
    return presses;
}

void WindowPlacement::SetClientSize(int w, int h)
{
    cw_ = w;
    ch_ = h;
    outer_ = false;
    ApplySize();
}

void WindowPlacement::SetOuterSize(int w, int h)
{
    cw_ = w;
    ch_ = h;
    outer_ = true;
    ApplySize();
}

bool WindowPlacement::MoveFrame(int l, int t)
{
    const QPoint before = w_->isVisible() ? Frame() : frame_;
    frame_ = QPoint(l, t);
    placed_ = true;
    if (!w_->isVisible()) return true; // placed when it is shown
    Requested();
    if (!PlacedAtCreation()) {
        w_->windowHandle()->setFramePosition(frame_);
    } else if (frame_ != before) {
        // A move of the X window is not taken: the compositor moves it,
        // or it is shown anew at its place.
        if (x11::CompositorHasInterface())
            FollowCompositor();
        else
            return false;
    }
    return true;
}

// The window shown entirely beyond every screen stays there: a window
// manager would pull it back into view, so it is not given one.
bool WindowPlacement::OffScreen() const
{
    if (!placed_ || !x11::Available()) return false;
    QRect desktop;
    for (QScreen* s : QGuiApplication::screens()) desktop |= s->geometry();
    return !desktop.isEmpty() && !desktop.intersects(QRect(frame_, w_->size()));
}

void WindowPlacement::BeforeCreation()
{
    if (!w_->testAttribute(Qt::WA_WState_Created)) {
        // The X window is made where it belongs: some compositors take
        // no later move before it is first shown.
        ApplySize();
        if (placed_) w_->move(frame_);
    }
}

void WindowPlacement::Place()
{
    if (PlacedAtCreation()) {
        if (placed_) Requested();
        return;
    }
    ApplySize();
    if (placed_) {
        QWindow* win = w_->windowHandle();
        win->setFramePosition(frame_);
        // The widget takes the window's new place at once; otherwise its
        // show would hand the old one back to the window as a client
        // position.
        if (win->position() != w_->geometry().topLeft()) {
            QMoveEvent moved(win->position(), w_->geometry().topLeft());
            QCoreApplication::sendEvent(win, &moved);
        }
        Requested();
    }
}

// The frame round the window, in device pixels: as the window manager
// reports it, or as learnt from where a compositor put a window (whose
// side and bottom borders are alike).
x11::Extents WindowPlacement::Decoration() const
{
    const bool compositorFramed = PlacedAtCreation() && !(OffScreen() && x11::CompositorHasInterface());
    if (compositorFramed && LearntFrame().x() >= 0) {
        const QPoint d = LearntFrame();
        return {d.x(), d.x(), d.y(), d.x()};
    }
    return x11::FrameExtents(w_);
}

QPoint WindowPlacement::ActualFrame() const
{
    QPoint origin;
    if (x11::ClientOrigin(w_, origin)) {
        // The server's pixels are device pixels; the designed places are
        // logical ones, which a desktop scale factor stretches.
        const x11::Extents e = Decoration();
        const qreal dpr = w_->devicePixelRatioF();
        return QPoint(qRound((origin.x() - e.left) / dpr), qRound((origin.y() - e.top) / dpr));
    }
    return w_->windowHandle() ? w_->windowHandle()->framePosition() : w_->pos();
}

// Where the frame is: where it was asked to go until the window system
// has put it there, then wherever it is (the user may drag it). While a
// window manager takes a window on, what the server reports is neither.
// A manager that puts the window elsewhere has the last word once it has
// had time to act.
QPoint WindowPlacement::Frame() const
{
    if (!w_->isVisible()) return placed_ ? frame_ : w_->pos();
    if (PlacedAtCreation() && pending_) Learn();
    const QPoint actual = ActualFrame();
    if (pending_) {
        if (actual != frame_ && std::chrono::steady_clock::now() < requested_ + kSettleTime) return frame_;
        pending_ = false;
    }
    return actual;
}

void WindowPlacement::Requested()
{
    pending_ = true;
    requested_ = std::chrono::steady_clock::now();
}

// Where a compositor that publishes no frame put the window, against
// where its frame was asked to go: the frame round the client area.
// Before the compositor has taken the window on the client area lies
// elsewhere (at its frame's corner, or centred by the compositor's own
// rule), which no frame explains.
bool WindowPlacement::Learn() const
{
    if (LearntFrame().x() >= 0 || OffScreen() || !placed_) return LearntFrame().x() >= 0;
    QPoint origin;
    if (!x11::ClientOrigin(w_, origin)) return false;
    if (!x11::Reparented(w_) && !compositorMoved_) return false;
    const qreal dpr = w_->devicePixelRatioF();
    const QPoint d = origin - QPoint(qRound(frame_.x() * dpr), qRound(frame_.y() * dpr));
    constexpr int kMostLeft = 64, kMostTop = 128;
    if (d.x() < 0 || d.y() < 0 || d.x() > kMostLeft || d.y() > kMostTop || d.y() < d.x()) return false;
    // Reparented but not yet moved, the client still stands where the
    // frame belongs. Taken for a frame of none, that put every place
    // read back, and every window placed from one, off by the real frame.
    if (d.isNull()) return false;
    LearntFrame() = d;
    return true;
}

// After a showing: where the compositor has an interface, the window is
// moved through it as soon as the compositor knows it; the frame is
// learnt once the window stands where it was asked to.
void WindowPlacement::FollowCompositor()
{
    if (PlacedAtCreation() && OffScreen() && x11::CompositorHasInterface()) {
        // No window manager sees the off-screen window, so it takes the
        // keyboard itself once it is up; the compositor lets one window
        // of a program hand it to another. The compositor, taking the
        // window on, may take the keyboard away once more: until the
        // user does something, the window takes it back.
        const unsigned presses = UserPresses();
        Follow([this, presses] {
            if (UserPresses() != presses) return true;
            if (!x11::HasFocus(w_)) x11::TakeFocus(w_);
            return false;
        });
        return;
    }
    if (!PlacedAtCreation() || OffScreen() || !placed_) return;
    compositorMoved_ = false;
    Follow([this] {
        if (x11::CompositorHasInterface() && !compositorMoved_) {
            const qreal dpr = w_->devicePixelRatioF();
            compositorMoved_ = x11::CompositorMove(
                w_, QPoint(qRound(frame_.x() * dpr), qRound(frame_.y() * dpr)));
            if (compositorMoved_) Requested();
        }
        return (!x11::CompositorHasInterface() || compositorMoved_) && Learn();
    });
}

// Runs `step` every few milliseconds while the window is shown, until it
// is done or the compositor has had more than enough time.
void WindowPlacement::Follow(std::function<bool()> step)
{
    if (follower_) {
        follower_->stop();
        follower_->deleteLater();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    follower_ = new QTimer(w_);
    follower_->setInterval(10);
    QTimer* timer = follower_;
    QObject::connect(timer, &QTimer::timeout, w_, [this, timer, step = std::move(step), until] {
        if (!w_->isVisible() || step() || std::chrono::steady_clock::now() > until) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

void WindowPlacement::Remember()
{
    if (w_->isVisible()) {
        frame_ = Frame();
        placed_ = true;
    }
}

void WindowPlacement::ApplySize()
{
    int w = cw_, h = ch_;
    if (outer_) {
        // The frame is the window manager's: what it reports once the
        // window is framed, none before that or off the screen.
        const x11::Extents e = Decoration();
        const qreal dpr = w_->devicePixelRatioF();
        w -= qRound((e.left + e.right) / dpr);
        h -= qRound((e.top + e.bottom) / dpr);
    }
    if (w <= 0 || h <= 0) return;
    if (style_ == TBorderStyle::bsSizeable) {
        if (w_->size() != QSize(w, h)) {
            if (w_->isVisible())
                w_->windowHandle()->resize(w, h);
            else
                w_->resize(w, h);
        }
    } else if (w_->minimumSize() != QSize(w, h) || w_->maximumSize() != QSize(w, h)) {
        w_->setFixedSize(w, h);
    }
}

void WindowPlacement::Moved()
{
    // A window sized by its frame learns the frame only once framed.
    if (outer_) ApplySize();
}

} // namespace vcl::qt
