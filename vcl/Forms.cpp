/*
 * Runs windows and the application object on top of the back end that SetBackend installed. A form
 * is built hidden; Created records the first one as main form and fires its creation handler, then
 * Run shows it and enters the back end's loop. ShowModal nests a further loop until a modal result
 * other than mrNone ends it. Enter and Escape are routed to buttons here, and changes to live text
 * are announced after a settling wait. Exceptions reaching HandleException go to OnException or an
 * error box.
 */
#include "Forms.h"

#include "ExtCtrls.h"
#include "Peer.h"
#include "Scheduler.h"
#include "StdCtrls.h"

namespace vcl {

TApplication* Application = nullptr;

namespace {
Backend* backend = nullptr;
}

Backend& TheBackend()
{
    if (!backend) throw Exception("The application object is not initialised");
    return *backend;
}

void SetBackend(Backend* b) { backend = b; }
Backend* CurrentBackend() { return backend; }

// TForm -------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner, TPeerKind::Form)
{
    // Controls start out visible; a form waits for Show or ShowModal.
    TWinControl::SetVisible(false);
    SetColor(clBtnFace);
    SetFont(TFont{});
    ApplyBorder();
}

TForm::~TForm()
{
    // The timer has no owner, so DestroyComponents would not reach it. It goes first because its
    // handler reads the live parts through this form.
    liveTimer_.reset();
    DestroyComponents();
    if (Application && Application->MainForm() == this) Application->ResetForms();
}

void TForm::SetBorderStyle(TBorderStyle style)
{
    if (style != borderStyle_) NoteActivity(this, "BorderStyle", std::to_string(int(style)));
    borderStyle_ = style;
    ApplyBorder();
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    if (!(icons == borderIcons_)) NoteActivity(this, "BorderIcons", "");
    borderIcons_ = icons;
    ApplyBorder();
}

void TForm::ApplyBorder()
{
    // A form's constructor runs before Created can record it, so while no main form is known any
    // form counts as main. Show and ShowModal apply the border again, when the answer may have
    // changed.
    const bool main = Application && (Application->MainForm() == this || !Application->MainForm());
    peer_->SetBorder(borderStyle_, borderIcons_, main);
}

void TForm::SetClientSize(int width, int height)
{
    NoteActivity(this, "ClientSize", std::to_string(width) + "x" + std::to_string(height));
    clientWidth_ = width;
    clientHeight_ = height;
    peer_->SetClientSize(width, height);
}

void TForm::SetOuterSize(int width, int height)
{
    NoteActivity(this, "OuterSize", std::to_string(width) + "x" + std::to_string(height));
    clientWidth_ = width;
    clientHeight_ = height;
    peer_->SetOuterSize(width, height);
}

int TForm::Left() const
{
    // Read from the widget's frame on each call, not from a stored value; SetLeft and SetTop rely
    // on this to keep the other coordinate.
    int l = 0, t = 0;
    peer_->FramePos(l, t);
    return l;
}

int TForm::Top() const
{
    int l = 0, t = 0;
    peer_->FramePos(l, t);
    return t;
}

void TForm::SetLeft(int left)
{
    NoteActivity(this, "Left", std::to_string(left));
    peer_->MoveFrame(left, Top());
}

void TForm::SetTop(int top)
{
    NoteActivity(this, "Top", std::to_string(top));
    peer_->MoveFrame(Left(), top);
}

void TForm::Show()
{
    NoteActivity(this, "Show", "");
    ApplyBorder();
    TWinControl::SetVisible(true);
    peer_->ShowWindow();
}

void TForm::Hide()
{
    NoteActivity(this, "Hide", "");
    TWinControl::SetVisible(false);
    peer_->HideWindow();
}

int TForm::ShowModal()
{
    if (modal_) throw Exception("Cannot make a visible window modal");
    NoteActivity(this, "ShowModal", "");
    ApplyBorder();
    modal_ = true;
    // Cleared so that a result left from an earlier run is not returned again.
    modalResult_ = mrNone;
    TWinControl::SetVisible(true);
    {
        // Scoped so that the outer dispatch's depth and instant are back before the lines below
        // run.
        NestedLoop loop;
        peer_->RunModal();
    }
    modal_ = false;
    TWinControl::SetVisible(false);
    NoteActivity(this, "ModalResult", std::to_string(modalResult_));
    return modalResult_;
}

void TForm::SetModalResult(int result)
{
    if (result != modalResult_)
        NoteActivity(this, "ModalResult", std::to_string(result));
    else if (modal_ && result != mrNone)
        AppScheduler().AboutToWrite(); // ends the loop all the same
    // Stored before the loop is told to end, because ShowModal returns this field afterwards.
    modalResult_ = result;
    if (modal_ && result != mrNone) peer_->EndModal();
}

void TForm::Close()
{
    NoteActivity(this, "Close", "");
    if (modal_) {
        // A result already chosen is kept; otherwise closing counts as mrCancel, so ShowModal
        // returns 2.
        SetModalResult(modalResult_ != mrNone ? modalResult_ : mrCancel);
    } else if (Application && Application->MainForm() == this) {
        Application->Terminate();
    } else {
        Hide();
    }
}

void TForm::UserCloseRequest()
{
    NoteActivity();
    Application->Guard([&] { Close(); });
}

TButton* TForm::FindButton(bool defaultButton) const
{
    // Walks the tree with a stack instead of recursion. A container's direct children are tested
    // before anything deeper, and the container pushed last is searched first: with a matching
    // button in each of two sibling panels, the later panel's is returned. A hidden or disabled
    // container is skipped with all it holds.
    std::vector<const TWinControl*> todo{this};
    while (!todo.empty()) {
        const TWinControl* w = todo.back();
        todo.pop_back();
        for (TControl* c : w->Controls()) {
            if (!c->Visible() || !c->Enabled()) continue;
            if (auto* b = dynamic_cast<TButton*>(c); b && (defaultButton ? b->Default() : b->Cancel())) return b;
            if (auto* child = dynamic_cast<TWinControl*>(c)) todo.push_back(child);
        }
    }
    return nullptr;
}

// Returns true when the key is used up here, false when it is left to the caller. Escape is
// settled before Enter is looked at.
bool TForm::UserDialogKey(bool enter, bool escape, bool modifiers, TControl* focused)
{
    NoteActivity();
    if (escape) {
        if (modifiers) return false;
        TButton* cancel = FindButton(false);
        if (!cancel && escapeHandsBack_) {
            peer_->HandBack();
            return true;
        }
        if (!cancel) return false;
        cancel->UserClick();
        return true;
    }
    if (!enter) return false;
    const bool editorTakesIt = focused && focused->WantsReturn();
    if (modifiers) return !editorTakesIt; // Shift+Enter and the like do nothing here
    // A focused button is asked before the default button, so Enter presses the one the user is
    // on.
    if (focused && focused->IsButton()) {
        // A face clicks its twin, as Space does.
        focused->UserPress();
        return true;
    }
    if (editorTakesIt) return false;
    if (TButton* def = FindButton(true)) {
        def->UserClick();
        return true;
    }
    return false;
}

void TForm::SetActiveControl(TWinControl* control)
{
    AppScheduler().AboutToWrite();
    // With no control, or one that cannot take the focus, the window itself gets it.
    if (control && control->CanFocus())
        control->SetFocus();
    else
        peer_->SetFocus();
}

void TForm::AddTabStops(std::initializer_list<TWinControl*> controls)
{
    std::vector<ControlPeer*> peers;
    for (TWinControl* c : controls) {
        NoteActivity(c, "KeyboardStop", "1");
        peers.push_back(c->Peer());
    }
    peer_->AppendTabStops(peers);
}

void TForm::SetLiveRegion(std::initializer_list<TControl*> parts)
{
    // The parts are held as bare pointers and read at every check, so they must outlive their use
    // here. A second call replaces the parts but keeps the timer.
    liveParts_.assign(parts);
    if (!liveTimer_) {
        // No owner is given because the unique_ptr deletes the timer; an owner would delete it
        // too.
        liveTimer_ = std::make_unique<TTimer>(nullptr);
        liveTimer_->SetEnabled(false);
        liveTimer_->SetInterval(LiveRegionSettleMs);
        liveTimer_->OnTimer = [this](TObject*) { LiveRegionWaited(); };
    }
}

// Joins the texts that are not empty with single spaces: "3", "" and "left" give "3 left".
std::string TForm::LiveLine() const
{
    std::string line;
    for (const TControl* part : liveParts_) {
        const std::string text = part->Text();
        if (text.empty()) continue;
        if (!line.empty()) line += ' ';
        line += text;
    }
    return line;
}

void TForm::CheckLiveRegion()
{
    if (liveParts_.empty()) return;
    std::string line = LiveLine();
    // liveSeen_ is the line last looked at, liveSaid_ the one last settled on. Enabling a timer
    // that already runs does nothing, so steady changes cannot keep pushing the announcement back.
    if (line == liveSeen_) return;
    liveSeen_ = std::move(line);
    // The first change starts the wait; later ones within it join it.
    liveTimer_->SetEnabled(true);
}

void TForm::LiveRegionWaited()
{
    // Stopped at once, making each wait a single tick; the next change starts another.
    liveTimer_->SetEnabled(false);
    std::string line = LiveLine();
    // The first settled line is only the starting point for later comparisons and is not
    // announced.
    if (!liveStarted_) {
        liveStarted_ = true;
        liveSaid_ = std::move(line);
        return;
    }
    // Text that changed and came back within the wait is not announced.
    if (line == liveSaid_) return;
    liveSaid_ = line;
    NoteActivity(this, "Announce", line);
    if (Visible()) peer_->Announce(line);
}

void TForm::FocusChanged()
{
    // The focused push button, or else the default button.
    std::vector<TButton*> buttons;
    // Unlike FindButton, this also enters hidden and disabled containers, so buttons there get
    // their active state updated too.
    std::vector<const TWinControl*> todo{this};
    while (!todo.empty()) {
        const TWinControl* w = todo.back();
        todo.pop_back();
        for (TControl* c : w->Controls()) {
            if (auto* b = dynamic_cast<TButton*>(c)) buttons.push_back(b);
            if (auto* child = dynamic_cast<TWinControl*>(c)) todo.push_back(child);
        }
    }
    TButton* focused = nullptr;
    for (TButton* b : buttons)
        if (b->Peer()->HoldsFocus()) focused = b;
    for (TButton* b : buttons) b->SetActive(focused ? b == focused : b->Default());
}

void TForm::DoCreate()
{
    NoteActivity();
    if (OnCreate) OnCreate(this);
}

// TApplication ---------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication()
{
    // Done here while Application still points to this object, since a form's destructor asks it
    // for the main form.
    DestroyComponents();
    if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::Created(TForm* form)
{
    // Recorded before the creation handler runs, so the handler already finds a main form.
    if (!mainForm_) mainForm_ = form;
    form->DoCreate();
}

void TApplication::Run()
{
    if (mainForm_) mainForm_->Show();
    TheBackend().Run();
}

void TApplication::Terminate()
{
    // The quit is posted once, however often this is called, until ResetForms clears the flag.
    if (terminated_) return;
    NoteActivity(this, "Terminate", "");
    terminated_ = true;
    TheBackend().PostQuit();
}

void TApplication::CheckLiveRegions()
{
    for (TComponent* c : Components())
        if (auto* form = dynamic_cast<TForm*>(c)) form->CheckLiveRegion();
}

void TApplication::ResetForms()
{
    mainForm_ = nullptr;
    terminated_ = false;
}

void TApplication::ShowException(const std::exception& e)
{
    // "Failed" ends in 'd' (100), above '.' (46), and gains a full stop; "Failed!" ends in '!'
    // (33) and stays. The unsigned cast makes bytes above 127 compare as large where char is
    // signed.
    std::string text = e.what();
    // The display ends the message with a full stop unless it ends in one
    // (or in a character that sorts before it).
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    NoteActivity(this, "Exception", text);
    if (OnException) {
        OnException(text);
    } else {
        NestedLoop loop;
        ++showingError_;
        // Lowers the count even if ShowError throws. A count rather than a flag lets one error box
        // open inside another.
        struct Shown {
            int& count;
            ~Shown() { --count; }
        } shown{showingError_};
        TheBackend().ShowError(title_, text);
    }
}

void TApplication::HandleException()
{
    try {
        // Rethrows the exception being handled to find its type, so this must be called from
        // within a catch block; elsewhere the bare throw ends the program.
        throw;
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception(""));
    }
}

} // namespace vcl
