// Windows and the application object.
#pragma once
#include <functional>
#include <new>
#include <string>

#include "Controls.h"
#include "Scheduler.h"
#include "SysUtils.h"

namespace vcl {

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
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);

    // The control that holds the focus when the window first opens; one that
    // cannot take it (a hidden one) leaves the focus to the window itself.
    void SetActiveControl(TWinControl* control);
    // The focus moved within the window: the button that Enter would click
    // now shows it.
    void FocusChanged();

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
        } catch (...) {
            HandleException();
        }
    }

    // Forgets the windows (tests create and destroy them per case).
    void ResetForms();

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
