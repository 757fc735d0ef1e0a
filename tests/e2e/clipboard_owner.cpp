// A clipboard owner that misbehaves the ways real ones do, for the paste
// stress scenarios: it answers late, or hands the clipboard to a new owner
// while a paste is waiting for it.
//
//   clipboard_owner TEXT slow MS      answers every request MS milliseconds late
//   clipboard_owner TEXT handover MS  on a request for the text, a second window
//                                     takes the clipboard over; the first answers
//                                     MS milliseconds later, the second serves
//                                     TEXT from then on
//   clipboard_owner TEXT refuse MS    like handover, but the first refuses
//
// It prints "ready" once it owns the clipboard and ends when someone else
// takes it (or when killed).
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

xcb_connection_t* c = nullptr;

xcb_atom_t Atom(const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

xcb_window_t NewWindow(xcb_screen_t* screen)
{
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    return w;
}

void Answer(const xcb_selection_request_event_t& req, xcb_atom_t property)
{
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req.time;
    n.requestor = req.requestor;
    n.selection = req.selection;
    n.target = req.target;
    n.property = property;
    xcb_send_event(c, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: clipboard_owner TEXT slow|handover|refuse MS\n");
        return 2;
    }
    const std::string text = argv[1];
    const std::string mode = argv[2];
    const auto delay = std::chrono::milliseconds(std::atoi(argv[3]));
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t clipboard = Atom("CLIPBOARD"), targets = Atom("TARGETS"), utf8 = Atom("UTF8_STRING"),
                     plain = Atom("text/plain;charset=utf-8");
    const xcb_window_t first = NewWindow(screen);
    xcb_window_t owner = first;
    xcb_set_selection_owner(c, owner, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    const bool owns = r && r->owner == owner;
    std::free(r);
    if (!owns) return 1;
    std::printf("ready\n");
    std::fflush(stdout);

    bool handedOver = false;
    while (xcb_generic_event_t* ev = xcb_wait_for_event(c)) {
        const int type = ev->response_type & 0x7f;
        if (type == XCB_SELECTION_CLEAR) {
            const auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(ev);
            // Our own handover clears the first window; anyone else's ends us.
            const bool ours = handedOver && clear->owner == first;
            std::free(ev);
            if (ours) continue;
            return 0;
        }
        if (type != XCB_SELECTION_REQUEST) {
            std::free(ev);
            continue;
        }
        const xcb_selection_request_event_t req = *reinterpret_cast<xcb_selection_request_event_t*>(ev);
        std::free(ev);
        const xcb_atom_t property = req.property ? req.property : req.target;
        const bool wantsText = req.target == utf8 || req.target == plain || req.target == XCB_ATOM_STRING;
        if (req.target == targets) {
            if (mode == "slow") std::this_thread::sleep_for(delay);
            const std::vector<xcb_atom_t> offered{targets, utf8, plain};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, XCB_ATOM_ATOM, 32,
                                uint32_t(offered.size()), offered.data());
            Answer(req, property);
            continue;
        }
        if (!wantsText) {
            Answer(req, XCB_ATOM_NONE);
            continue;
        }
        if (mode != "slow" && !handedOver && req.owner == first) {
            // The clipboard changes hands while the paste waits for it.
            handedOver = true;
            owner = NewWindow(screen);
            xcb_set_selection_owner(c, owner, clipboard, XCB_CURRENT_TIME);
            xcb_flush(c);
            std::this_thread::sleep_for(delay);
            if (mode == "refuse") {
                Answer(req, XCB_ATOM_NONE);
                continue;
            }
        } else if (mode == "slow") {
            std::this_thread::sleep_for(delay);
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, req.target,
                            8, uint32_t(text.size()), text.data());
        Answer(req, property);
    }
    return 0;
}
