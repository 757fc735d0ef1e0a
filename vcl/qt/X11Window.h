// What window managers need to be told, and asked, about our windows, in
// the words of the X window-manager conventions (ICCCM, EWMH, Motif hints).
// Qt says some of it, not always what the windows are designed to be; this
// says the rest. Every call does nothing off X11 (offscreen, Wayland).
#pragma once
#include <QPoint>
#include <QWidget>

#include <functional>

namespace vcl::qt::x11 {

// True when our windows live on an X server.
bool Available();
// True when the X display named by DISPLAY accepts a connection; asked
// before Qt tries, which would abort.
bool DisplayOpens();
// True when a window manager runs on the X server's screen.
bool ManagerRunning();

struct Extents {
    int left = 0, right = 0, top = 0, bottom = 0;
};
// The frame a window manager put round the window (_NET_FRAME_EXTENTS);
// none when there is no window manager or the window is not framed.
// Like every length here, in the X server's pixels, which are device pixels:
// a desktop scale factor makes them more than Qt's logical ones.
Extents FrameExtents(const QWidget* window);
// The client area's top-left corner on the screen, as the X server has it now.
bool ClientOrigin(const QWidget* window, QPoint& origin);

// How a window presents itself to the window manager. Written after Qt's own
// hints, which it replaces.
struct Role {
    bool utility = false;      // a tool window: small caption, no taskbar entry
    bool skipTaskbar = false;  // no taskbar or pager entry, no Alt+Tab
    bool title = true;
    bool systemMenu = false;   // the close button and window menu
    bool minimize = false;
    bool maximize = false;
    bool resizable = false;
    // Out of the program's window group: window managers keep a tool window
    // of a group above all the group's windows, so only a window outside it
    // can go behind the main window when that is clicked.
    bool ownGroup = false;
};
void ApplyRole(QWidget* window, const Role& role);

// Compositors that run X programs through Xwayland (Weston, the wlroots
// ones) manage X windows without publishing their frames. Weston places a
// window only where it was created and ignores every later move; sway
// places floating windows by its own rule. There a window is created at
// its place, made anew for each showing, and moved through the
// compositor's own interface where it has one.
bool FramesUnpublished();
// True when the window is inside a frame window of the window manager.
bool Reparented(const QWidget* window);
// Asks the compositor to put the window's outer frame at `frame` (device
// pixels) and to bring it in front; false when it has no such interface or
// does not know the window yet.
bool CompositorMove(const QWidget* window, QPoint frame);
bool CompositorRaise(const QWidget* window);
bool CompositorHasInterface();
// Gives the keyboard to the window once it is viewable (false before): at
// the server's present time, which a compositor's own earlier change of the
// focus cannot outdate.
bool TakeFocus(const QWidget* window);
// True when the window holds the X input focus.
bool HasFocus(const QWidget* window);
// Calls `focused` with our top-level window that the window system gave the
// keyboard, also one a modal window blocks (Qt hands that focus on to the
// modal window by a request a compositor may ignore).
void WatchFocus(std::function<void(QWidget*)> focused);

} // namespace vcl::qt::x11
