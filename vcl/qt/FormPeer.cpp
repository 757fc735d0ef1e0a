// Windows: the top-level widget of a form, its border, showing and the
// modal loop. Its size and place on the screen are WindowPlacement's.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "Forms.h"
#include "QtPeer.h"
#include "WindowPlacement.h"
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
    explicit FormPeer(TControl* form) : QtPeer(form, new FormWidget(form, this)), placement_(w_)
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
        placement_.SetBorderStyle(style);
        icons_ = icons;
        main_ = mainForm;
        if (!w_->isVisible()) ApplyFlags(false);
        placement_.ApplySize();
    }
    void SetClientSize(int w, int h) override { placement_.SetClientSize(w, h); }
    void SetOuterSize(int w, int h) override { placement_.SetOuterSize(w, h); }
    void SetBounds(int, int, int, int) override {}

    void MoveFrame(int l, int t) override
    {
        if (!placement_.MoveFrame(l, t)) ShowAnew();
    }
    void FramePos(int& l, int& t) const override
    {
        const QPoint p = placement_.Frame();
        l = p.x();
        t = p.y();
    }

    void ShowWindow() override
    {
        if (QWidget* active = QApplication::activeWindow(); active && active != w_) cameFrom_ = active;
        if (!w_->isVisible()) {
            Place(false);
            w_->show();
            placement_.FollowCompositor();
        } else if (w_->windowState() & Qt::WindowMinimized) {
            w_->setWindowState(w_->windowState() & ~Qt::WindowMinimized);
        } else if (PlacedAtCreation()) {
            // Compositors take the keyboard back from a window that sets it
            // itself; one newly shown is given it.
            if (placement_.OffScreen())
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
        placement_.Remember();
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
        placement_.FollowCompositor();
        QEventLoop loop;
        loop_ = &loop;
        if (!ended_) loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
        ended_ = false;
        auto& stack = ModalStack();
        stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
        placement_.Remember();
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
    void Moved() { placement_.Moved(); }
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
        if (placement_.OffScreen() && !(PlacedAtCreation() && !x11::CompositorHasInterface()))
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
        placement_.BeforeCreation();
        w_->winId();
        QWindow* win = w_->windowHandle();
        QWidget* owner = modal && Application && Application->MainForm() ? WidgetOf(Application->MainForm()) : nullptr;
        // A compositor that places a window by where it was made places a
        // transient one by its owner instead.
        if (PlacedAtCreation()) owner = nullptr;
        win->setTransientParent(owner && owner != w_ ? owner->windowHandle() : nullptr);
        x11::ApplyRole(w_, Role(modal));
        placement_.Place();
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
        placement_.Remember();
        w_->hide();
        Withdrawn();
        Place(modal);
        w_->show();
        w_->raise();
        w_->activateWindow();
        placement_.FollowCompositor();
    }

    // Hidden: where the window's place is taken only at its making, the
    // next showing makes it anew.
    void Withdrawn()
    {
        if (PlacedAtCreation()) static_cast<FormWidget*>(w_.data())->DropNative();
    }

    TBorderStyle style_ = TBorderStyle::bsSizeable;
    TBorderIcons icons_;
    bool main_ = false;
    WindowPlacement placement_;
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
