// The peer of a window: a top-level window placed by its outer frame.
// Internal to the back end.
#pragma once
#include <vector>

#include "WinPeer.h"

namespace vcl::win32 {

class FormPeer final : public WinPeer {
public:
    explicit FormPeer(TControl* form);
    ~FormPeer() override;

    void SetParent(ControlPeer*) override {}
    void SetVisible(bool) override {}
    void SetBounds(int, int, int, int) override {}
    void SetFocus() override;
    bool Focused() const override { return GetFocus() == hwnd_; }
    bool HoldsFocus() const override { return FocusedHwnd() != nullptr; }

    void SetBorder(TBorderStyle style, TBorderIcons icons, bool mainForm) override;
    void SetClientSize(int w, int h) override;
    void SetOuterSize(int w, int h) override;
    void MoveFrame(int l, int t) override;
    void FramePos(int& l, int& t) const override;
    void ShowWindow() override;
    void HideWindow() override;
    void RunModal() override;
    void EndModal() override;
    void HandBack() override { HandOver(cameFrom_); }
    void Announce(const std::string& line) override;
    void AppendTabStops(const std::vector<ControlPeer*>& stops) override;

    bool Handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void Rescale() override;

    // The focus within this window: given at once while the window is
    // active, else when it next becomes active.
    void FocusControl(HWND hwnd);
    // The window (or control) that holds this window's focus, or nullptr.
    HWND FocusedHwnd() const;
    // The controls Tab walks through, in order.
    std::vector<WinPeer*> TabChain() const;
    // Shows the windows a dispatch showed, in the order it showed them.
    static void ShowPutOff();

protected:
    void WriteText(const std::wstring& t) override;
    std::wstring ReadText() override { return caption_; }

private:
    void ShowNow();
    void DropPutOffShow();
    void ApplyStyle();
    void ApplySize();
    void HandOver(HWND to);
    bool Active() const { return GetActiveWindow() == hwnd_; }

    TBorderStyle style_ = TBorderStyle::bsSizeable;
    TBorderIcons icons_;
    bool main_ = false;
    int width_ = 0, height_ = 0;
    bool outer_ = false;
    // The designed place last asked for, and where it went on the screen.
    bool moved_ = false;
    POINT movedTo_{}, placedAt_{};
    bool ended_ = false;
    bool modal_ = false;
    bool showPutOff_ = false;
    HWND cameFrom_ = nullptr;
    HWND lastFocus_ = nullptr;
    std::wstring caption_;
    std::vector<WinPeer*> extras_;
};

} // namespace vcl::win32
