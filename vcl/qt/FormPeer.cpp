// Windows: the top-level widget of a form, its border, size, place on the
// screen, showing and the modal loop.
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
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "Forms.h"
#include "QtPeer.h"
#include "X11Window.h"

namespace vcl::qt {

namespace {

class FormPeer;

// The modal windows now open, innermost last.
std::vector<FormPeer*>& ModalStack()
{
    static std::vector<FormPeer*> stack;
    return stack;
}

class FormWidget : public QWidget {
public:
    // Built while the form is still being constructed: the control is only
    // looked at as a form once events arrive.
    FormWidget(TControl* form, FormPeer* peer) : form_(form), peer_(peer) { setAutoFillBackground(true); }

protected:
    void closeEvent(QCloseEvent* ev) override
    {
        // The window decides for itself: hide, end its modal display, or end
        // the program.
        ev->ignore();
        if (auto* form = dynamic_cast<TForm*>(form_); form && ev->spontaneous()) form->UserCloseRequest();
    }
    void changeEvent(QEvent* ev) override;
    void moveEvent(QMoveEvent* ev) override;

public:
    // Gives the native window back; the next showing makes a new one.
    void DropNative() { destroy(); }
    FormPeer* Peer() const { return peer_; }

private:
    TControl* form_;
    FormPeer* peer_;
};

// True when the window manager frames windows without saying how (see above).
bool PlacedAtCreation()
{
    static int known = -1;
    if (known < 0 && x11::Available()) known = x11::FramesUnpublished() ? 1 : 0;
    return known == 1;
}

// The frame a compositor put round our windows, learnt from the first window
// it placed; all our framed windows carry the same one.
QPoint& LearntFrame()
{
    static QPoint offset(-1, -1);
    return offset;
}

// Counts the user's presses of keys and buttons.
unsigned& UserPresses()
{
    static unsigned presses = 0;
    return presses;
}

// With no window manager nobody raises or focuses a window that is clicked;
// a desktop user expects both.
class ClickToFront : public QObject {
public:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if ((ev->type() == QEvent::KeyPress || ev->type() == QEvent::MouseButtonPress) && obj->isWindowType())
            ++UserPresses();
        if (ev->type() != QEvent::MouseButtonPress || !obj->isWidgetType()) return false;
        QWidget* top = static_cast<QWidget*>(obj)->window();
        if (top == QApplication::activeWindow() || !dynamic_cast<FormWidget*>(top)) return false;
        if (PlacedAtCreation() && x11::CompositorHasInterface()) {
            // The compositor does not see the off-screen window, which may
            // hold the keyboard: a click on the window it takes for the
            // focused one changes nothing there.
            x11::TakeFocus(top);
            return false;
        }
        if (!x11::Available() || x11::ManagerRunning()) return false;
        top->raise();
        top->activateWindow();
        return false;
    }
};

class FormPeer : public QtPeer {
public:
    explicit FormPeer(TControl* form) : QtPeer(form, new FormWidget(form, this))
    {
        w_->setAttribute(Qt::WA_NoMousePropagation, false);
        visible_ = false;
        WriteText(QString());
        static ClickToFront clicks;
        static bool installed = false;
        if (!installed && qApp) {
            qApp->installEventFilter(&clicks);
            x11::WatchFocus([](QWidget* w) {
                if (auto* focused = dynamic_cast<FormWidget*>(w)) focused->Peer()->WindowFocused();
            });
            installed = true;
        }
    }
    ~FormPeer() override
    {
        ForgetAnnouncer(w_);
        auto& stack = ModalStack();
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    }

    void SetParent(ControlPeer*) override {}
    void SetVisible(bool) override {}
    void WriteText(const QString& t) override
    {
        // Qt would put the application's name into an empty caption.
        caption_ = t;
        w_->setWindowTitle(t.isEmpty() ? QStringLiteral(" ") : t);
    }
    QString ReadText() override { return caption_; }

    void SetBorder(TBorderStyle style, TBorderIcons icons, bool mainForm) override
    {
        style_ = style;
        icons_ = icons;
        main_ = mainForm;
        if (!w_->isVisible()) ApplyFlags(false);
        ApplySize();
    }
    void SetClientSize(int w, int h) override
    {
        cw_ = w;
        ch_ = h;
        outer_ = false;
        ApplySize();
    }
    void SetOuterSize(int w, int h) override
    {
        cw_ = w;
        ch_ = h;
        outer_ = true;
        ApplySize();
    }
    void SetBounds(int, int, int, int) override {}

    void MoveFrame(int l, int t) override
    {
        const QPoint before = w_->isVisible() ? Frame() : frame_;
        frame_ = QPoint(l, t);
        placed_ = true;
        if (!w_->isVisible()) return; // placed when it is shown
        Requested();
        if (!PlacedAtCreation()) {
            w_->windowHandle()->setFramePosition(frame_);
        } else if (frame_ != before) {
            // A move of the X window is not taken: the compositor moves it,
            // or it is shown anew at its place.
            if (x11::CompositorHasInterface())
                FollowCompositor();
            else
                ShowAnew();
        }
    }
    void FramePos(int& l, int& t) const override
    {
        const QPoint p = Frame();
        l = p.x();
        t = p.y();
    }

    void ShowWindow() override
    {
        if (QWidget* active = QApplication::activeWindow(); active && active != w_) cameFrom_ = active;
        if (!w_->isVisible()) {
            Place(false);
            w_->show();
            FollowCompositor();
        } else if (w_->windowState() & Qt::WindowMinimized) {
            w_->setWindowState(w_->windowState() & ~Qt::WindowMinimized);
        } else if (PlacedAtCreation()) {
            // Compositors take the keyboard back from a window that sets it
            // itself; one newly shown is given it.
            if (OffScreen())
                ShowAnew();
            else
                BringToFront();
            return;
        }
        w_->raise();
        w_->activateWindow();
    }
    void HideWindow() override
    {
        Remember();
        const bool active = QApplication::activeWindow() == w_;
        w_->hide();
        Withdrawn();
        // As on the original platform, the keyboard goes on to another
        // window; with no window manager nobody else would hand it over.
        if (active) HandOver(nullptr);
    }
    void RunModal() override
    {
        const QPointer<QWidget> before = QApplication::activeWindow();
        w_->setWindowModality(Qt::ApplicationModal);
        Place(true);
        ModalStack().push_back(this);
        w_->show();
        w_->raise();
        w_->activateWindow();
        FollowCompositor();
        QEventLoop loop;
        loop_ = &loop;
        if (!ended_) loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
        ended_ = false;
        auto& stack = ModalStack();
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
        Remember();
        const bool active = QApplication::activeWindow() == w_;
        w_->hide();
        w_->setWindowModality(Qt::NonModal);
        Withdrawn();
        if (active) HandOver(before);
    }
    void EndModal() override
    {
        if (loop_) loop_->exit();
        else ended_ = true;
    }
    void HandBack() override { HandOver(cameFrom_); }
    void Announce(const std::string& line) override { qt::Announce(w_, Q(line)); }
    void AppendTabStops(const std::vector<ControlPeer*>& stops) override
    {
        // The window's focus chain is a ring through the window itself; its
        // last widget comes just before it. A widget with a focus proxy
        // would stand for its proxy, so the chain goes on from a plain one.
        QWidget* last = w_->previousInFocusChain();
        while (last != w_ && last->focusProxy()) last = last->previousInFocusChain();
        for (ControlPeer* p : stops) {
            QWidget* stop = static_cast<QtPeer*>(p)->Widget();
            stop->setFocusPolicy(Qt::StrongFocus);
            if (last != w_ && last != stop) QWidget::setTabOrder(last, stop);
            last = stop;
        }
    }

    // The window system's side.
    void StateChanged()
    {
        // A modal window never stays minimised while the window it blocks is
        // up, and comes back with it.
        if (!w_->isVisible()) return;
        if (IsModal()) {
            if ((w_->windowState() & Qt::WindowMinimized) && !MainMinimized()) Restore(w_);
        } else if (main_ && !(w_->windowState() & Qt::WindowMinimized)) {
            for (FormPeer* modal : ModalStack())
                if (modal->w_->windowState() & Qt::WindowMinimized) Restore(modal->w_);
        }
    }
    void Moved()
    {
        // A window sized by its frame learns the frame only once framed.
        if (outer_) ApplySize();
    }
    void WindowFocused()
    {
        // A compositor raises the window clicked, also one a modal window
        // blocks; the modal window comes back in front of it.
        if (!PlacedAtCreation() || ModalStack().empty()) return;
        FormPeer* modal = ModalStack().back();
        if (modal == this) return;
        QTimer::singleShot(0, modal->w_, [modal] {
            if (!ModalStack().empty() && ModalStack().back() == modal && modal->w_->isVisible()) modal->BringToFront();
        });
    }

private:
    // The keyboard to the window given, or else the main window, if shown.
    void HandOver(QWidget* to)
    {
        if (!to || to == w_ || !to->isVisible()) {
            TForm* main = Application ? Application->MainForm() : nullptr;
            to = main ? WidgetOf(main) : nullptr;
        }
        if (!to || to == w_ || !to->isVisible()) return;
        to->activateWindow();
    }

    bool IsModal() const { return std::find(ModalStack().begin(), ModalStack().end(), this) != ModalStack().end(); }
    static bool MainMinimized()
    {
        TForm* main = Application ? Application->MainForm() : nullptr;
        QWidget* w = main ? WidgetOf(main) : nullptr;
        return w && (w->windowState() & Qt::WindowMinimized);
    }
    static void Restore(QWidget* w)
    {
        QTimer::singleShot(0, w, [w] {
            if (!w->isVisible()) return;
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            w->raise();
            w->activateWindow();
        });
    }

    // The window shown entirely beyond every screen stays there: a window
    // manager would pull it back into view, so it is not given one.
    bool OffScreen() const
    {
        if (!placed_ || !x11::Available()) return false;
        QRect desktop;
        for (QScreen* s : QGuiApplication::screens()) desktop |= s->geometry();
        return !desktop.isEmpty() && !desktop.intersects(QRect(frame_, w_->size()));
    }

    // The border and caption buttons the window asks a window manager for.
    x11::Role Role(bool modal) const
    {
        const bool tool = style_ == TBorderStyle::bsToolWindow;
        x11::Role role;
        // A tool window without an owner is one that some compositors never
        // activate (Weston), so only the modal ones, which have an owner,
        // are tool windows; where the owner does not place them, none is.
        role.utility = tool && !main_ && modal && !PlacedAtCreation();
        role.skipTaskbar = !main_;
        role.systemMenu = icons_.SystemMenu;
        role.minimize = icons_.SystemMenu && icons_.Minimize && !tool;
        role.maximize = icons_.SystemMenu && icons_.Maximize && !tool && style_ == TBorderStyle::bsSizeable;
        role.resizable = style_ == TBorderStyle::bsSizeable;
        role.ownGroup = role.utility && !modal;
        return role;
    }

    Qt::WindowFlags Flags(bool modal) const
    {
        // A modal window belongs to the window it blocks (Qt makes a tool
        // window transient); every other window stands on its own, so that a
        // click brings the main window in front of the settings window.
        Qt::WindowFlags f = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        f |= modal && !main_ && !PlacedAtCreation() ? Qt::Tool : Qt::Window;
        const x11::Role role = Role(modal);
        if (role.systemMenu) {
            f |= Qt::WindowCloseButtonHint;
            if (style_ != TBorderStyle::bsToolWindow) f |= Qt::WindowSystemMenuHint;
        }
        if (role.minimize) f |= Qt::WindowMinimizeButtonHint;
        if (role.maximize) f |= Qt::WindowMaximizeButtonHint;
        // Off the screen no window manager may pull it in; a compositor with
        // no interface to give it the keyboard must manage it to do so.
        if (OffScreen() && !(PlacedAtCreation() && !x11::CompositorHasInterface()))
            f |= Qt::X11BypassWindowManagerHint;
        return f;
    }

    void ApplyFlags(bool modal)
    {
        const Qt::WindowFlags f = Flags(modal);
        if (f != w_->windowFlags()) {
            w_->setWindowFlags(f);
            // Qt takes any later move of the widget itself as a client
            // position; the window's place is set through its frame only.
            w_->setAttribute(Qt::WA_Moved, false);
        }
    }

    // Everything a window manager reads before it takes the window on.
    void Place(bool modal)
    {
        ApplyFlags(modal);
        if (!w_->testAttribute(Qt::WA_WState_Created)) {
            // The X window is made where it belongs: some compositors take
            // no later move before it is first shown.
            ApplySize();
            if (placed_) w_->move(frame_);
        }
        w_->winId();
        QWindow* win = w_->windowHandle();
        QWidget* owner = modal && Application && Application->MainForm() ? WidgetOf(Application->MainForm()) : nullptr;
        // A compositor that places a window by where it was made places a
        // transient one by its owner instead.
        if (PlacedAtCreation()) owner = nullptr;
        win->setTransientParent(owner && owner != w_ ? owner->windowHandle() : nullptr);
        x11::ApplyRole(w_, Role(modal));
        if (PlacedAtCreation()) {
            if (placed_) Requested();
            return;
        }
        ApplySize();
        if (placed_) {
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
    x11::Extents Decoration() const
    {
        const bool compositorFramed = PlacedAtCreation() && !(OffScreen() && x11::CompositorHasInterface());
        if (compositorFramed && LearntFrame().x() >= 0) {
            const QPoint d = LearntFrame();
            return {d.x(), d.x(), d.y(), d.x()};
        }
        return x11::FrameExtents(w_);
    }

    QPoint ActualFrame() const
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
    QPoint Frame() const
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
    void Requested()
    {
        pending_ = true;
        requested_ = std::chrono::steady_clock::now();
    }
    static constexpr std::chrono::milliseconds kSettleTime{1000};

    // Where a compositor that publishes no frame put the window, against
    // where its frame was asked to go: the frame round the client area.
    // Before the compositor has taken the window on the client area lies
    // elsewhere (at its frame's corner, or centred by the compositor's own
    // rule), which no frame explains.
    bool Learn() const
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
    void FollowCompositor()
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
    void Follow(std::function<bool()> step)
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

    void BringToFront()
    {
        if (x11::CompositorHasInterface() && x11::CompositorRaise(w_)) return;
        ShowAnew();
    }

    // The only way to raise or move a window under a compositor with no
    // interface for it: show it anew, where it belongs.
    void ShowAnew()
    {
        const bool modal = IsModal();
        Remember();
        w_->hide();
        Withdrawn();
        Place(modal);
        w_->show();
        w_->raise();
        w_->activateWindow();
        FollowCompositor();
    }

    // Hidden: where the window's place is taken only at its making, the
    // next showing makes it anew.
    void Withdrawn()
    {
        if (PlacedAtCreation()) static_cast<FormWidget*>(w_.data())->DropNative();
    }

    void Remember()
    {
        if (w_->isVisible()) {
            frame_ = Frame();
            placed_ = true;
        }
    }

    void ApplySize()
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

    TBorderStyle style_ = TBorderStyle::bsSizeable;
    TBorderIcons icons_;
    bool main_ = false;
    int cw_ = 0, ch_ = 0;
    bool outer_ = false;
    QPoint frame_;
    bool placed_ = false;
    mutable bool pending_ = false;
    bool compositorMoved_ = false;
    QPointer<QTimer> follower_;
    std::chrono::steady_clock::time_point requested_;
    QEventLoop* loop_ = nullptr;
    bool ended_ = false;
    // The window that was active when this one was last shown.
    QPointer<QWidget> cameFrom_;
    QString caption_;
};

void FormWidget::changeEvent(QEvent* ev)
{
    QWidget::changeEvent(ev);
    if (ev->type() == QEvent::WindowStateChange) peer_->StateChanged();
}

void FormWidget::moveEvent(QMoveEvent* ev)
{
    QWidget::moveEvent(ev);
    peer_->Moved();
}

} // namespace

std::unique_ptr<ControlPeer> MakeFormPeer(TControl* form) { return std::make_unique<FormPeer>(form); }

} // namespace vcl::qt
