/*
 * Reads and writes the window manager's properties on our windows over Qt's own X connection, and
 * drives sway through its IPC socket. A call about a window first needs the connection and the id
 * of a window already created; without either it does nothing or answers false or empty. Questions
 * to the server are round trips that wait for the reply, while property changes are only queued
 * until a flush. The atom cache and the focus filter live as unlocked statics, so the calls belong
 * on the GUI thread.
 */
#include "X11Window.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vcl::qt::x11 {

namespace {

// xcb hands out replies allocated with malloc and owned by the caller, so they must go through
// free, not delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

// The connection is Qt's: use it, but never disconnect it. Null on any platform plugin other than
// xcb.
xcb_connection_t* Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x ? x->connection() : nullptr;
}

// Interns the name, creating the atom if the server lacks it, and caches it to save later round
// trips. A failed request is not cached, so the next call asks again.
xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    static std::map<std::string, xcb_atom_t> known;
    if (auto it = known.find(name); it != known.end()) return it->second;
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    if (atom != XCB_ATOM_NONE) known[name] = atom;
    return atom;
}

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

xcb_window_t Id(const QWidget* w)
{
    // Only a window Qt has already made; asking for the id would make one.
    return w && w->testAttribute(Qt::WA_WState_Created) ? xcb_window_t(w->winId()) : xcb_window_t(XCB_WINDOW_NONE);
}

// Reads a property of 32-bit items, at most 1024 of them. A missing property, another type or a
// failed request all give an empty list, which callers cannot tell from an empty property.
std::vector<uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr));
    if (!r || r->format != 32 || r->type != type) return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r.get()));
    // The length comes in bytes: 16 bytes make 4 values.
    return std::vector<uint32_t>(data, data + xcb_get_property_value_length(r.get()) / 4);
}

// Replaces the whole list; an empty one leaves an empty property, not a deleted one. The caller
// flushes.
void SetAtoms(xcb_connection_t* c, xcb_window_t w, const char* property, const std::vector<xcb_atom_t>& atoms)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, property), XCB_ATOM_ATOM, 32, uint32_t(atoms.size()),
                        atoms.data());
}

// Motif's words for what the frame shows and what the user may do.
enum : uint32_t {
    kHintFunctions = 1u << 0,
    kHintDecorations = 1u << 1,
    kFuncResize = 1u << 1,
    kFuncMove = 1u << 2,
    kFuncMinimize = 1u << 3,
    kFuncMaximize = 1u << 4,
    kFuncClose = 1u << 5,
    kDecorBorder = 1u << 1,
    kDecorResizeHandle = 1u << 2,
    kDecorTitle = 1u << 3,
    kDecorMenu = 1u << 4,
    kDecorMinimize = 1u << 5,
    kDecorMaximize = 1u << 6,
};

// sway's IPC (the i3 protocol): "i3-ipc", the payload's length and the
// message type, both 32-bit in the machine's order, then the payload.
constexpr char kIpcMagic[] = {'i', '3', '-', 'i', 'p', 'c'};
constexpr uint32_t kIpcRunCommand = 0;

// A stream socket may take only part of the data, so this goes on from where the last write
// stopped. A send timeout ends it with false.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// End of stream before `size` bytes counts as failure, as does a receive timeout. A size of zero
// succeeds without reading.
bool ReadAll(int fd, char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Runs one command through the compositor's IPC socket; true when the
// compositor reports that every part of it succeeded.
bool IpcCommand(const std::string& command)
{
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un addr{};
    // The path must leave room for its terminating zero, which the strcpy below relies on.
    if (!path || !*path || std::strlen(path) >= sizeof addr.sun_path) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Closes the socket on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A compositor that hangs must not hang the program with it.
    timeval limit{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;

    std::string message(kIpcMagic, sizeof kIpcMagic);
    // For "[id=5] focus" the length is 12, so the message is 6 + 8 + 12 = 26 bytes.
    const uint32_t head[2] = {uint32_t(command.size()), kIpcRunCommand};
    message.append(reinterpret_cast<const char*>(head), sizeof head);
    message += command;
    if (!WriteAll(fd, message.data(), message.size())) return false;

    char replyHead[sizeof kIpcMagic + sizeof head];
    if (!ReadAll(fd, replyHead, sizeof replyHead) || std::memcmp(replyHead, kIpcMagic, sizeof kIpcMagic) != 0)
        return false;
    uint32_t replyLength = 0;
    // Copied rather than cast, because the length sits at offset 6, which is not aligned for a
    // 32-bit read.
    std::memcpy(&replyLength, replyHead + sizeof kIpcMagic, sizeof replyLength);
    // Bounds the reply to 1 MiB before memory is set aside for it.
    if (replyLength > (1u << 20)) return false;
    std::string reply(replyLength, '\0');
    if (!ReadAll(fd, reply.data(), reply.size())) return false;

    // The reply is an array with one result per command. Text that does not parse gives an empty
    // array and so counts as failure.
    const QJsonArray results = QJsonDocument::fromJson(QByteArray::fromStdString(reply)).array();
    if (results.isEmpty()) return false;
    for (const auto& r : results)
        if (!r.toObject().value(QLatin1String("success")).toBool()) return false;
    return true;
}

} // namespace

bool Available() { return Connection() != nullptr; }

// Opens a connection of its own, since Qt's does not exist yet. xcb returns an object even when
// connecting fails, so the error has to be asked for, and that object released too.
bool DisplayOpens()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool opens = c && !xcb_connection_has_error(c);
    if (c) xcb_disconnect(c);
    return opens;
}

bool ManagerRunning()
{
    xcb_connection_t* c = Connection();
    if (!c) return false;
    // ICCCM managers own the screen's WM_Sn selection; EWMH ones also name a
    // check window that names itself.
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, Atom(c, "WM_S0")), nullptr));
    if (owner && owner->owner != XCB_WINDOW_NONE) return true;
    const xcb_atom_t check = Atom(c, "_NET_SUPPORTING_WM_CHECK");
    const auto fromRoot = Cardinals(c, Root(c), check, XCB_ATOM_WINDOW);
    if (fromRoot.empty()) return false;
    // The root's property can outlive the manager that set it. Only a check window that still
    // exists and carries its own id proves that one is running.
    const auto fromItself = Cardinals(c, fromRoot[0], check, XCB_ATOM_WINDOW);
    return !fromItself.empty() && fromItself[0] == fromRoot[0];
}

Extents FrameExtents(const QWidget* window)
{
    xcb_connection_t* c = Connection();
    const xcb_window_t w = Id(window);
    if (!c || !w) return {};
    const auto e = Cardinals(c, w, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (e.size() != 4) return {};
    // The property's order is left, right, top, bottom, the same as the fields of Extents;
    // reordering either breaks this. Values 4, 4, 24, 4 mean a top of 24.
    return {int(e[0]), int(e[1]), int(e[2]), int(e[3])};
}

// Looks for the frame property in the manager's list of supported ones. Without a manager the
// answer is false, as nothing frames the windows; a manager with no list at all gives true.
bool FramesUnpublished()
{
    xcb_connection_t* c = Connection();
    if (!c || !ManagerRunning()) return false;
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    for (uint32_t a : Cardinals(c, Root(c), Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM))
        if (a == extents) return false;
    return true;
}

bool Reparented(const QWidget* window)
{
    xcb_connection_t* c = Connection();
    const xcb_window_t w = Id(window);
    if (!c || !w) return false;
    Reply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
    return r && r->parent != r->root;
}

// Tells only that the socket's path is set; the command itself can still fail.
bool CompositorHasInterface() { return Available() && std::getenv("SWAYSOCK") && *std::getenv("SWAYSOCK"); }

// Window 4194311 going to (100, 50) sends "[id=4194311] move absolute position 100 50". Waits for
// the compositor's answer.
bool CompositorMove(const QWidget* window, QPoint frame)
{
    const xcb_window_t w = Id(window);
    if (!w || !CompositorHasInterface()) return false;
    return IpcCommand("[id=" + std::to_string(w) + "] move absolute position " + std::to_string(frame.x()) + " " +
                      std::to_string(frame.y()));
}

bool CompositorRaise(const QWidget* window)
{
    const xcb_window_t w = Id(window);
    if (!w || !CompositorHasInterface()) return false;
    return IpcCommand("[id=" + std::to_string(w) + "] focus");
}

bool TakeFocus(const QWidget* window)
{
    xcb_connection_t* c = Connection();
    const xcb_window_t w = Id(window);
    if (!c || !w) return false;
    Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
    // The server rejects focus for a window that is not viewable with an error, so the state is
    // checked first. True below means the request was sent, not that the focus has arrived.
    if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w, XCB_CURRENT_TIME);
    xcb_flush(c);
    return true;
}

bool HasFocus(const QWidget* window)
{
    xcb_connection_t* c = Connection();
    const xcb_window_t w = Id(window);
    if (!c || !w) return false;
    Reply<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return r && r->focus == w;
}

// Only the first call on X11 installs a filter; later ones are ignored. The filter is never
// removed, so whatever `focused` captures must last as long as the application.
void WatchFocus(std::function<void(QWidget*)> focused)
{
    class Filter : public QAbstractNativeEventFilter {
    public:
        explicit Filter(std::function<void(QWidget*)> f) : focused_(std::move(f)) {}
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            if (type != "xcb_generic_event_t") return false;
            const auto* ev = static_cast<const xcb_generic_event_t*>(message);
            // The top bit marks events sent by another client: 0x89 becomes 9, FocusIn.
            if ((ev->response_type & 0x7f) != XCB_FOCUS_IN) return false;
            const auto* in = reinterpret_cast<const xcb_focus_in_event_t*>(ev);
            // Drops the events that come from a keyboard grab starting or ending, when the focus
            // itself has not moved.
            if (in->mode != XCB_NOTIFY_MODE_NORMAL && in->mode != XCB_NOTIFY_MODE_WHILE_GRABBED) return false;
            // Drops focus that merely follows the pointer, and focus coming back from a child,
            // when the top-level window already had it.
            if (in->detail == XCB_NOTIFY_DETAIL_POINTER || in->detail == XCB_NOTIFY_DETAIL_INFERIOR) return false;
            if (QWidget* w = QWidget::find(WId(in->event)); w && w->isWindow()) focused_(w);
            // Never consumes the event, so Qt still handles it.
            return false;
        }

    private:
        std::function<void(QWidget*)> focused_;
    };
    if (!Available()) return;
    static Filter* filter = nullptr;
    if (filter) return;
    filter = new Filter(std::move(focused));
    qGuiApp->installNativeEventFilter(filter);
}

// Translates the window's own (0, 0) to the root, which holds even inside a manager's frame, where
// the window's position is relative to that frame. `origin` is untouched on failure.
bool ClientOrigin(const QWidget* window, QPoint& origin)
{
    xcb_connection_t* c = Connection();
    const xcb_window_t w = Id(window);
    if (!c || !w) return false;
    Reply<xcb_translate_coordinates_reply_t> r(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, Root(c), 0, 0), nullptr));
    if (!r) return false;
    origin = QPoint(r->dst_x, r->dst_y);
    return true;
}

void ApplyRole(QWidget* window, const Role& role)
{
    xcb_connection_t* c = Connection();
    const xcb_window_t w = Id(window);
    if (!c || !w) return;

    std::vector<xcb_atom_t> types;
    if (role.utility) types.push_back(Atom(c, "_NET_WM_WINDOW_TYPE_UTILITY"));
    // The types are listed in order of preference, so a manager that does not know the utility
    // type falls back to the normal one.
    types.push_back(Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL"));
    SetAtoms(c, w, "_NET_WM_WINDOW_TYPE", types);

    uint32_t functions = kFuncMove, decorations = kDecorBorder;
    if (role.title) decorations |= kDecorTitle;
    if (role.resizable) {
        functions |= kFuncResize;
        decorations |= kDecorResizeHandle;
    }
    // Minimize and maximize count only together with the system menu. A fixed window with title,
    // menu and minimize gets functions 4 + 32 + 8 = 44 and decorations 2 + 8 + 16 + 32 = 58.
    if (role.systemMenu) {
        functions |= kFuncClose;
        decorations |= kDecorMenu;
        if (role.minimize) {
            functions |= kFuncMinimize;
            decorations |= kDecorMinimize;
        }
        if (role.maximize) {
            functions |= kFuncMaximize;
            decorations |= kDecorMaximize;
        }
    }
    const uint32_t motif[5] = {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
    const xcb_atom_t motifAtom = Atom(c, "_MOTIF_WM_HINTS");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motifAtom, motifAtom, 32, 5, motif);

    const xcb_atom_t hintsAtom = XCB_ATOM_WM_HINTS;
    // Read, changed and written back whole, so that Qt's other hints survive.
    std::vector<uint32_t> hints = Cardinals(c, w, hintsAtom, hintsAtom);
    constexpr uint32_t kWindowGroupHint = 1u << 6;
    // Acts only when the group bit disagrees with the role: set although the window wants to be on
    // its own, or clear although it belongs to the group. Item 8 holds the group's leader,
    // restored from WM_CLIENT_LEADER.
    if (hints.size() == 9 && bool(hints[0] & kWindowGroupHint) == role.ownGroup) {
        if (role.ownGroup) {
            hints[0] &= ~kWindowGroupHint;
            hints[8] = 0;
        } else if (const auto leader = Cardinals(c, w, Atom(c, "WM_CLIENT_LEADER"), XCB_ATOM_WINDOW); !leader.empty()) {
            hints[0] |= kWindowGroupHint;
            hints[8] = leader[0];
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, hintsAtom, hintsAtom, 32, 9, hints.data());
    }

    // The states are the window's own only while it is withdrawn; Qt keeps
    // what is set here when it adds its own at the next show.
    const xcb_atom_t stateAtom = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip[] = {Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Both skip states are dropped before being added again, so repeated calls pile up no
    // duplicates and can also take them away. Other states are kept.
    std::vector<xcb_atom_t> states;
    for (uint32_t s : Cardinals(c, w, stateAtom, XCB_ATOM_ATOM))
        if (s != skip[0] && s != skip[1]) states.push_back(s);
    if (role.skipTaskbar) states.insert(states.end(), std::begin(skip), std::end(skip));
    SetAtoms(c, w, "_NET_WM_STATE", states);
    // Without this the changes could wait in xcb's buffer until something else sends it.
    xcb_flush(c);
}

} // namespace vcl::qt::x11
