/*
 * Plays the window system in memory, so that tests can drive the class library's windows without a
 * toolkit. Peers form a tree under a window, and TestBackend holds what the windows share: the
 * active window, the modal stack, the work queue and the list of living peers. Focus is kept per
 * window, and a change reaches the form through FocusMoved when its window is active. Work posted
 * to the queue is run by Run, by a modal window's nested loop or by RunPosted. InitApplication
 * must come before Back(), and peers must be gone before DoneApplication deletes the back end,
 * because their destructors call into it.
 */
#include "HeadlessBackend.h"

#include <algorithm>
#include <utility>

#include "Dispatch.h"

namespace headless {

namespace {

// Owned here: InitApplication creates it, DoneApplication deletes it and sets it back to nullptr.
TestBackend* backend = nullptr;

// In UTF-8 a continuation byte has the form 10xxxxxx. For the bytes C3 A9 (one accented letter),
// C3 masks to C0 and counts, A9 masks to 80 and does not.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

int Characters(const std::string& s)
{
    return int(std::count_if(s.begin(), s.end(), StartsCharacter));
}

// The byte at which the character numbered n starts, or the end.
std::size_t ByteOf(const std::string& s, int n)
{
    // With the bytes 61 C3 A9 62, character 2 starts at byte 3, and n = 3 finds no start and gives
    // the size, 4.
    int seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!StartsCharacter(s[i])) continue;
        if (seen == n) return i;
        ++seen;
    }
    return s.size();
}

// Takes out every entry equal to item and does nothing when there is none, so callers need not
// look first.
template <class T>
void Erase(std::vector<T>& list, const T& item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

TestBackend& Back() { return *backend; }

// A function's static, so it outlives the back end: the scheduler's pointer to it stays good after
// DoneApplication, and a later InitApplication gets the same clock with its time as it was.
vcl::ManualClock& Clock()
{
    static vcl::ManualClock clock;
    return clock;
}

// Peer --------------------------------------------------------------------------

Peer::Peer(TestBackend& b, vcl::TControl* control, vcl::TPeerKind kind) : backend_(b), control_(control), kind_(kind)
{
    backend_.peers_.push_back(this);
}

// The tree owns nothing: children are cut loose, not deleted, and can be given another parent
// later.
Peer::~Peer()
{
    if (parent_) Erase(parent_->children_, this);
    for (Peer* child : children_) child->parent_ = nullptr;
    backend_.Forget(this);
}

void Peer::SetParent(vcl::ControlPeer* parent)
{
    // Leaving the old list first keeps a peer from being listed twice. Setting the same parent
    // again therefore moves it to the end, and FocusChain's order with it.
    if (parent_) Erase(parent_->children_, this);
    parent_ = static_cast<Peer*>(parent);
    if (parent_) parent_->children_.push_back(this);
}

void Peer::SetBounds(int left, int top, int width, int height) { bounds_ = {left, top, width, height}; }

void Peer::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    // As on the platform, the focus a disabled control held moves on to the
    // next tab stop, or to its window.
    if (enabled || kind_ == vcl::TPeerKind::Form || !HoldsFocus()) return;
    // HoldsFocus was true, so there is a window. The flag is already off, so NextStop passes over
    // this control and whatever sits inside it, though the search may start from one of its
    // descendants.
    FormPeer* w = Window();
    Peer* next = w->NextStop(w->focus_, true);
    backend_.FocusWithin(w, next ? next : w);
}

std::string Peer::SetText(const std::string& text)
{
    ++textWrites_;
    // The text as kept is stored and returned, so the caller learns of any change Keeps made. The
    // caret is counted from that text, not from the one passed in.
    text_ = Keeps ? Keeps(text) : text;
    selStart_ = Characters(text_);
    selLength_ = 0;
    return text_;
}

// Counts as a read by the class library; a test that must not disturb the count uses Held().
std::string Peer::GetText()
{
    ++textReads_;
    return text_;
}

void Peer::SetFocus()
{
    // The proxy is followed first, so it is the target that must be enabled, not this peer. A
    // hidden target is accepted; Activate looks for another if it still does not show by then.
    Peer* target = FocusTarget();
    if (!target->EnabledInWindow()) return;
    if (FormPeer* w = target->Window()) backend_.FocusWithin(w, target);
}

bool Peer::Focused() const { return backend_.KeyboardFocus() == const_cast<Peer*>(this)->FocusTarget(); }

void Peer::SetFocusProxy(vcl::ControlPeer* other) { proxy_ = static_cast<Peer*>(other); }

// Wider than Focused(): it also holds for a parent of the focused control and in a window that is
// not active, but it follows no proxy.
bool Peer::HoldsFocus() const
{
    const FormPeer* w = Window();
    const Peer* f = w ? w->focus_ : nullptr;
    return f && (f == this || f->IsInside(this));
}

// Half the height is rounded up: at height 13, "abc" is 3 * 7 = 21 wide and 15 high. A line break
// counts as one more character and adds no height.
void Peer::TextExtent(const std::string& text, int& width, int& height)
{
    // A fixed measure: half the font's height per character.
    width = Characters(text) * ((font_.Height + 1) / 2);
    height = font_.Height + 2;
}

// The top of the parent chain, if that is a window; a peer whose topmost parent is something else
// has none.
FormPeer* Peer::Window() const
{
    const Peer* top = this;
    while (top->parent_) top = top->parent_;
    return top->kind_ == vcl::TPeerKind::Form ? static_cast<FormPeer*>(const_cast<Peer*>(top)) : nullptr;
}

bool Peer::Showing() const
{
    const FormPeer* w = Window();
    if (!w || !w->shown_) return false;
    // Stops short of the window, whose visible_ starts out false: for a window, shown_ decides.
    for (const Peer* p = this; p && p != w; p = p->parent_)
        if (!p->visible_) return false;
    return true;
}

bool Peer::EnabledInWindow() const
{
    for (const Peer* p = this; p; p = p->parent_)
        if (!p->enabled_) return false;
    return true;
}

// IsStop asks this first, so a tab stop set on a panel or label, or even appending it, does not
// let Tab reach it.
bool Peer::TakesFocus() const
{
    switch (kind_) {
    case vcl::TPeerKind::Button:
    case vcl::TPeerKind::BitBtn:
    case vcl::TPeerKind::Edit:
    case vcl::TPeerKind::RichEdit:
    case vcl::TPeerKind::RadioButton:
    case vcl::TPeerKind::TrackBar:
    case vcl::TPeerKind::TabbedNotebook: return true;
    default: return false;
    }
}

Peer* Peer::FocusTarget()
{
    Peer* p = this;
    // The limit ends a ring of proxies: two peers that name each other stop after 16 hops, back at
    // the first.
    for (int hops = 0; p->proxy_ && hops < 16; ++hops) p = p->proxy_;
    return p;
}

bool Peer::IsInside(const Peer* ancestor) const
{
    for (const Peer* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void Peer::SelectAllText()
{
    selStart_ = 0;
    selLength_ = Characters(text_);
}

// Positions are in characters and are turned into bytes before the replacement. In the bytes 61 C3
// A9 62 with start 1 and length 1, bytes 1 to 3 are replaced; typing "xy" leaves "axyb" with the
// caret at 3. This is the user's edit, so textWrites_ does not count it.
void Peer::TypeIn(const std::string& text)
{
    const std::size_t from = ByteOf(text_, selStart_);
    const std::size_t to = ByteOf(text_, selStart_ + selLength_);
    text_.replace(from, to - from, text);
    selStart_ += Characters(text);
    selLength_ = 0;
}

void Peer::Backspace()
{
    // Without a selection, the character before the caret is selected and then typed over with
    // nothing. At the start of the text there is none to delete.
    if (selLength_ == 0) {
        if (selStart_ == 0) return;
        --selStart_;
        selLength_ = 1;
    }
    TypeIn("");
}

// The user's edit, so it goes past Keeps and the write count.
void Peer::ReplaceAll(const std::string& text)
{
    text_ = text;
    selStart_ = Characters(text_);
    selLength_ = 0;
}

// Labels ------------------------------------------------------------------------

LabelPeer::LabelPeer(TestBackend& b, vcl::TControl* control, vcl::TPeerKind kind) : Peer(b, control, kind) {}

// EndOfDispatch calls Apply on what the list holds, so a label must leave it before it is gone.
LabelPeer::~LabelPeer() { Erase(backend_.putOff_, this); }

std::string LabelPeer::SetText(const std::string& text)
{
    ++textWrites_;
    text_ = text;
    // Within a dispatch the label is listed once and just the latest text counts: "a" then "b"
    // makes two writes, but one repaint, showing "b".
    if (!vcl::Dispatch::Running()) {
        Apply();
    } else if (!putOff_) {
        putOff_ = true;
        backend_.putOff_.push_back(this);
    }
    return text;
}

void LabelPeer::Apply()
{
    // Cleared even when nothing is repainted, or the label would never be listed again. A text
    // changed and changed back within one dispatch causes no repaint.
    putOff_ = false;
    if (shown_ == text_) return;
    shown_ = text_;
    ++repaints_;
}

// Windows ------------------------------------------------------------------------

FormPeer::FormPeer(TestBackend& b, vcl::TControl* control) : Peer(b, control, vcl::TPeerKind::Form) { visible_ = false; }

// Forgotten while it is still a window, so that nothing holds it as one.
FormPeer::~FormPeer() { backend_.Forget(this); }

vcl::TForm* FormPeer::Form() const { return dynamic_cast<vcl::TForm*>(control_); }

bool FormPeer::Active() const { return backend_.active_ == this; }

void FormPeer::SetBorder(vcl::TBorderStyle style, vcl::TBorderIcons icons, bool mainForm)
{
    style_ = style;
    icons_ = icons;
    main_ = mainForm;
}

void FormPeer::SetClientSize(int width, int height)
{
    clientWidth_ = width;
    clientHeight_ = height;
}

void FormPeer::SetOuterSize(int width, int height)
{
    // No frame is drawn here: the outer size is the client size.
    SetClientSize(width, height);
}

void FormPeer::MoveFrame(int left, int top)
{
    left_ = left;
    top_ = top;
}

void FormPeer::FramePos(int& left, int& top) const
{
    left = left_;
    top = top_;
}

void FormPeer::ShowWindow()
{
    // Noted before Activate replaces active_. Showing a window that is already active keeps what
    // it noted earlier.
    if (backend_.active_ && backend_.active_ != this) cameFrom_ = backend_.active_;
    shown_ = true;
    backend_.Activate(this);
}

void FormPeer::HideWindow()
{
    if (!shown_) return;
    shown_ = false;
    // No successor is named, so HandOver turns to the main form; if the main form is the one being
    // hidden, no window is active afterwards.
    if (backend_.active_ == this) backend_.HandOver(this, nullptr);
}

// Returns when EndModal was called, a quit ends the loops, or the queue runs dry. Windows can
// nest: each call adds itself to modal_ and runs its own loop on the shared queue.
void FormPeer::RunModal()
{
    FormPeer* before = backend_.active_;
    if (before != this) cameFrom_ = before;
    shown_ = true;
    backend_.modal_.push_back(this);
    backend_.Activate(this);
    if (!endAsked_) backend_.Loop([this] { return endAsked_; }, this);
    // Reset so that the same window can be run modally again.
    endAsked_ = false;
    Erase(backend_.modal_, this);
    shown_ = false;
    // Work run in the loop may have activated another window, which then keeps the keyboard.
    if (backend_.active_ == this) backend_.HandOver(this, before);
}

// Just a flag: the loop looks at it between pieces of work, so the current one runs to its end
// first.
void FormPeer::EndModal() { endAsked_ = true; }

void FormPeer::HandBack() { backend_.HandOver(this, cameFrom_); }

void FormPeer::AppendTabStops(const std::vector<vcl::ControlPeer*>& stops)
{
    for (vcl::ControlPeer* p : stops) {
        auto* stop = static_cast<Peer*>(p);
        // A stop appended a second time moves to the end instead of standing there twice.
        Erase(appended_, stop);
        appended_.push_back(stop);
    }
}

// Walks the tree depth first, a parent before its children; the stack is filled in reverse so that
// the first child comes off first. With A holding A1 and A2, then B, the chain is A, A1, A2, B;
// once A1 is appended, it is A, A2, B, A1.
std::vector<Peer*> FormPeer::FocusChain() const
{
    std::vector<Peer*> chain;
    std::vector<Peer*> todo(children_.rbegin(), children_.rend());
    while (!todo.empty()) {
        Peer* p = todo.back();
        todo.pop_back();
        if (std::find(appended_.begin(), appended_.end(), p) == appended_.end()) chain.push_back(p);
        todo.insert(todo.end(), p->children_.rbegin(), p->children_.rend());
    }
    chain.insert(chain.end(), appended_.begin(), appended_.end());
    return chain;
}

bool FormPeer::IsStop(const Peer* p) const
{
    // A peer with a proxy is no stop itself, since the focus would go on to the proxy.
    if (p == this || !p->TakesFocus() || p->proxy_ || !p->Showing() || !p->EnabledInWindow()) return false;
    return p->tabStop_ || std::find(appended_.begin(), appended_.end(), p) != appended_.end();
}

Peer* FormPeer::NextStop(const Peer* from, bool forwards) const
{
    const std::vector<Peer*> chain = FocusChain();
    const int n = int(chain.size());
    if (n == 0) return nullptr;
    const auto at = std::find(chain.begin(), chain.end(), from);
    // From the window itself, Tab starts at the first stop, Shift+Tab at the last.
    int i = at == chain.end() ? (forwards ? -1 : n) : int(at - chain.begin());
    for (int step = 0; step < n; ++step) {
        // Adding n before the second remainder keeps the index from going negative: with n = 3,
        // backwards from 0 gives (-1 + 3) % 3 = 2. The last of the n steps lands on from itself,
        // so a lone stop is its own successor.
        i = ((forwards ? i + 1 : i - 1) % n + n) % n;
        if (IsStop(chain[std::size_t(i)])) return chain[std::size_t(i)];
    }
    return nullptr;
}

// The back end -----------------------------------------------------------------------

TestBackend::TestBackend() = default;

TestBackend::~TestBackend() = default;

// The caller owns the peer; the back end keeps a plain pointer that the peer's destructor removes.
std::unique_ptr<vcl::ControlPeer> TestBackend::CreatePeer(vcl::TControl* control, vcl::TPeerKind kind)
{
    using K = vcl::TPeerKind;
    switch (kind) {
    case K::Form: return std::make_unique<FormPeer>(*this, control);
    case K::Button:
    case K::BitBtn: return std::make_unique<ButtonPeer>(*this, control, kind);
    case K::Label:
    case K::StaticText: return std::make_unique<LabelPeer>(*this, control, kind);
    case K::Edit:
    case K::RichEdit: return std::make_unique<BoxPeer>(*this, control, kind);
    case K::RadioButton: return std::make_unique<RadioPeer>(*this, control, kind);
    case K::TrackBar: return std::make_unique<TrackBarPeer>(*this, control, kind);
    case K::TabbedNotebook: return std::make_unique<NotebookPeer>(*this, control, kind);
    case K::Bevel: return std::make_unique<BevelPeer>(*this, control, kind);
    case K::GroupBox:
    case K::TabPage:
    case K::Panel: break;
    }
    return std::make_unique<Peer>(*this, control, kind);
}

void TestBackend::Loop(const std::function<bool()>& done, FormPeer* modal)
{
    for (;;) {
        if (done()) return;
        // The quit stays noted, so the loops around this one end too, until Run clears it. Outside
        // Run, a quit does not end a modal loop.
        if (quitReached_ && mainRunning_) return;
        if (queue_.empty()) {
            // Nothing is left that could answer the window: it would wait
            // for ever. It is closed, and the test hears of it.
            if (modal) {
                modal->endAsked_ = true;
                if (OnStuckModal) OnStuckModal(modal->Form());
            }
            return;
        }
        RunNext();
    }
}

void TestBackend::RunNext()
{
    // Taken off the queue before it runs, because the work may post more or open a modal window
    // whose loop takes from the same queue. The queue must not be empty here.
    Work work = std::move(queue_.front());
    queue_.pop_front();
    if (work.quit)
        quitReached_ = true;
    else
        work.run();
}

void TestBackend::Run()
{
    // A call from inside the running loop does nothing.
    if (mainRunning_) return;
    mainRunning_ = true;
    Loop([this] { return quitReached_; }, nullptr);
    quitReached_ = false;
    mainRunning_ = false;
}

// The quit waits its turn in the queue, so work posted earlier still runs.
void TestBackend::PostQuit() { queue_.push_back({nullptr, true}); }

void TestBackend::Post(std::function<void()> work) { queue_.push_back({std::move(work), false}); }

// Does not stop at a quit: what is queued behind it runs as well, and the quit stays noted, so a
// following Run returns at once.
void TestBackend::RunPosted()
{
    while (!queue_.empty()) {
        RunNext();
    }
}

void TestBackend::ShowError(const std::string& title, const std::string& text)
{
    // A local copy, so the handler's reference stays good even if the handler calls TakeErrors.
    // The error is recorded first, so Errors() already has it then.
    const TShownError error{title, text};
    errors_.push_back(error);
    if (WhileErrorShown) WhileErrorShown(error);
}

std::vector<TShownError> TestBackend::TakeErrors() { return std::exchange(errors_, {}); }

void TestBackend::EndOfDispatch()
{
    // Labels get their new text before the live regions are checked.
    for (std::size_t i = 0; i < putOff_.size(); ++i) putOff_[i]->Apply();
    putOff_.clear();
    if (ScreenReader && vcl::Application) vcl::Application->CheckLiveRegions();
}

// The control must have a peer. With several modal windows open, the one opened last takes input
// and the earlier ones are blocked.
bool TestBackend::Reachable(const vcl::TControl* control) const
{
    const Peer* p = static_cast<const Peer*>(control->Peer());
    const FormPeer* w = p->Window();
    if (!w || !p->Showing() || !p->EnabledInWindow()) return false;
    if (vcl::Application && vcl::Application->ShowingError()) return false;
    return modal_.empty() || modal_.back() == w;
}

void TestBackend::Activate(FormPeer* window)
{
    if (!window || !window->shown_ || active_ == window) return;
    active_ = window;
    // A window that gets the keyboard with its focus on nothing that shows
    // gives it to its first tab stop, or keeps it itself.
    Peer* f = window->focus_;
    if (!f || (f != window && !f->Showing())) {
        // Starts after the control that no longer shows, or at the beginning when there was no
        // focus.
        Peer* first = window->NextStop(f, true);
        window->focus_ = first ? first : window;
    }
    FocusMoved();
}

void TestBackend::FocusWithin(FormPeer* window, Peer* target)
{
    window->focus_ = target;
    // In an inactive window the focus is merely remembered; its form hears of it when the window
    // is activated.
    if (active_ == window) FocusMoved();
}

void TestBackend::FocusMoved()
{
    Peer* now = KeyboardFocus();
    if (now == appFocus_) return;
    // Stored before the form is told, so that a focus change made from FocusChanged is compared
    // with the new state.
    appFocus_ = now;
    // The button that Enter would click follows the focus.
    if (now)
        if (vcl::TForm* form = now->Window()->Form()) form->FocusChanged();
}

// Passes activation from one window to another. A successor that is missing, hidden or the window
// itself is replaced by the main form; if that will not do either, from stops being active.
void TestBackend::HandOver(FormPeer* from, FormPeer* to)
{
    if (!to || to == from || !to->shown_) {
        vcl::TForm* main = vcl::Application ? vcl::Application->MainForm() : nullptr;
        to = main ? static_cast<FormPeer*>(main->Peer()) : nullptr;
    }
    if (!to || to == from || !to->shown_) {
        if (active_ == from) {
            active_ = nullptr;
            FocusMoved();
        }
        return;
    }
    Activate(to);
}

// Clears the pointers to a peer that is being destroyed, so it compares addresses and never looks
// inside it. No form is told, and a destroyed active window leaves none active until the next
// Activate.
void TestBackend::Forget(Peer* peer)
{
    // First, so that the loop below does not meet the dying peer.
    Erase(peers_, peer);
    for (Peer* p : peers_) {
        if (p->proxy_ == peer) p->proxy_ = nullptr;
        if (p->kind_ != vcl::TPeerKind::Form) continue;
        auto* w = static_cast<FormPeer*>(p);
        if (w->focus_ == peer) w->focus_ = nullptr;
        if (w->cameFrom_ == peer) w->cameFrom_ = nullptr;
        Erase(w->appended_, peer);
    }
    if (active_ == peer) active_ = nullptr;
    if (appFocus_ == peer) appFocus_ = nullptr;
    // Erase would not compile here: the list holds FormPeer pointers and peer is a plain Peer
    // pointer.
    modal_.erase(std::remove_if(modal_.begin(), modal_.end(), [peer](FormPeer* w) { return w == peer; }), modal_.end());
}

// Peers, windows and modal state stay as they are, and so do OnStuckModal and the clock.
void TestBackend::Reset()
{
    queue_.clear();
    quitReached_ = false;
    errors_.clear();
    WhileErrorShown = nullptr;
    ScreenReader = false;
}

} // namespace headless

namespace vcl {

// Can be called again: the back end and the application are then kept and just the title changes.
void InitApplication(const char* argv0)
{
    // The title is the program's base name, as the platform's back end makes it.
    std::string name = argv0 ? argv0 : "";
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    // "dir/forms.test.exe" becomes "forms.test". A dot in first place is kept, so ".tests" does
    // not end up empty.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    if (!headless::backend) {
        headless::backend = new headless::TestBackend;
        SetBackend(headless::backend);
        // No alarm rings here: time moves only when the test moves it.
        AppScheduler().UseManualClock(&headless::Clock());
    }
    if (!Application) Application = new TApplication;
    Application->SetTitle(name);
}

void DoneApplication()
{
    // The application goes while the back end still exists, and the library lets go of the back
    // end before it is deleted.
    delete Application;
    SetBackend(nullptr);
    delete headless::backend;
    headless::backend = nullptr;
}

} // namespace vcl
