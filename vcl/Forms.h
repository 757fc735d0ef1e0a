// Windows and the application object.
#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Controls.h"
#include "Dispatch.h"
#include "Scheduler.h"
#include "SysUtils.h"

namespace vcl {

class TButton;
class TTimer;

// How long after a change a screen reader hears a live region: the status
// word follows the cell number by up to 100 ms.
constexpr int LiveRegionSettleMs = 150;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    void SetBorderStyle(TBorderStyle style);
    void SetBorderIcons(TBorderIcons icons);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetClientSize(int width, int height);
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    // Outer size, for sizeable windows designed by their frame.
    void SetOuterSize(int width, int height);

    // Top and left of the outer frame on screen, as the window is now.
    int Left() const;
    int Top() const;
    void SetLeft(int left);
    void SetTop(int top);

    // Non-modal show: visible, in front, active.
    void Show();
    void Hide();
    // Nested message loop until the window closes; other windows take no input.
    int ShowModal();
    // A modal window ends its modal display once the running handler returns;
    // a secondary window hides; the main window ends the program.
    void Close();
    bool Modal() const { return modal_; }
    TAccessibleRole AccessibleRole() const override
    {
        return modal_ ? TAccessibleRole::Dialog : TAccessibleRole::Window;
    }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);

    // The control that holds the focus when the window first opens; one that
    // cannot take it (a hidden one) leaves the focus to the window itself.
    void SetActiveControl(TWinControl* control);
    // The focus moved within the window: the button that Enter would click
    // now shows it.
    void FocusChanged();
    // Controls a keyboard user needs that the design leaves out of the tab
    // order: Tab reaches them after every designed tab stop, in this order.
    // Their own tab stop setting stays as designed.
    void AddTabStops(std::initializer_list<TWinControl*> controls);

    // A window that only takes the keyboard away (the off-screen window):
    // Esc gives it back to the window that was active before this one came
    // to the front.
    void SetEscapeHandsBack(bool on) { escapeHandsBack_ = on; }

    // Controls that together show one line of status (a caption, a number, a
    // word). A change starts a wait of LiveRegionSettleMs; then a screen
    // reader hears the line as it stands, unless it is the line last heard.
    // So changes in quick succession are heard once, as the line they end
    // in, and the line the window opens with is not read out. Nothing is
    // heard, and no timer runs, while nothing changes.
    void SetLiveRegion(std::initializer_list<TControl*> parts);
    // The line as the region shows it now.
    std::string LiveLine() const;
    // The back end's side, at the end of each dispatch while a screen reader
    // listens: has the line changed since it last looked?
    void CheckLiveRegion();

    TNotifyEvent OnCreate;

    // The back end's side.
    void UserCloseRequest();
    // A key the focused widget left alone: Enter, Esc. True when consumed.
    bool UserDialogKey(bool enter, bool escape, bool modifiers, TControl* focused);

    // The application object's side.
    void DoCreate();

private:
    TBorderStyle borderStyle_ = TBorderStyle::bsSizeable;
    TBorderIcons borderIcons_;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool modal_ = false;
    int modalResult_ = 0;
    bool flagsApplied_ = false;
    bool escapeHandsBack_ = false;
    std::vector<TControl*> liveParts_;
    std::string liveSeen_, liveSaid_;
    bool liveStarted_ = false;
    std::unique_ptr<TTimer> liveTimer_;
    void LiveRegionWaited();
    void ApplyBorder();
    TButton* FindButton(bool defaultButton) const;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Qt's arguments stay ours: the program's command line is ignored.
    void Initialize();
    const std::string& Title() const { return title_; }
    void SetTitle(std::string title) { title_ = std::move(title); }

    // The window variable is set before the window is built, and the creation
    // handler runs once it is complete. The first window is the main window.
    template <class T>
    void CreateForm(T*& reference)
    {
        void* memory = ::operator new(sizeof(T));
        reference = static_cast<T*>(memory);
        try {
            new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        Created(reference);
    }

    TForm* MainForm() const { return mainForm_; }
    void Run();
    // Ends the message loop when it reaches the request.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The exception display: a message box with the error icon, titled with
    // the application title, the message followed by a full stop.
    void ShowException(const std::exception& e);
    void HandleException();
    // Tests and embedders may take over the display.
    std::function<void(const std::string& text)> OnException;
    // Whether the error box is up: no control takes input meanwhile.
    bool ShowingError() const { return showingError_ > 0; }

    // Runs f inside the exception guard every event dispatch uses.
    template <class F>
    void Guard(F&& f)
    {
        const Dispatch dispatch;
        try {
            f();
        } catch (const Scheduler::Refused&) {
            throw; // a try's, not the program's
        } catch (...) {
            HandleException();
        }
    }

    // Forgets the windows (tests create and destroy them per case).
    void ResetForms();
    // The back end's side, at the end of each dispatch while a screen reader
    // listens.
    void CheckLiveRegions();

private:
    void Created(TForm* form);
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    int showingError_ = 0;
};

extern TApplication* Application;

// Sets up the application object for a program started as argv0. The title
// is the executable's base name.
void InitApplication(const char* argv0);
// The end of the run: the application object goes, and its windows with it.
void DoneApplication();

} // namespace vcl
