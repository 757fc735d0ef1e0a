// The main window as designed: every control, its place, looks and handlers.
#include "Designer.h"
#include "Pictures.h"
#include "Unit1.h"

using designer::Make;
using designer::On;
using designer::OnMove;

namespace {

// Makes a menu item that is not yet in any menu; the caller adds it to a parent and binds its
// click.
TMenuItem* Item(TComponent* owner, const char* name, const char* caption)
{
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->Caption = caption;
    return item;
}

} // namespace

// Builds the window in dependency order: a control exists before it is used as a parent, a twin, a
// tab stop or a menu entry. The connection to the cell store is left to FormCreate.
TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    SetName("Form1");
    SetCaption("Zelmora");
    SetBorderStyle(TBorderStyle::bsSingle);
    SetBorderIcons({true, true, false});
    SetClientSize(490, 213);
    SetLeft(397);
    SetTop(309);
    // Only stored here. FormCreate clicks N5 and hands out routes to the editor and the twins, so
    // it must not run before the controls and handlers below exist.
    OnCreate = On(this, &TForm1::FormCreate);
    OnMouseMove = OnMove(this, &TForm1::FormMouseMove);

    const TFont labelFont{"MS Sans Serif", 16, true, clNavy};
    // All twelve faces share the 81 by 30 size, so callers give only name, position, picture,
    // visibility and tab stop.
    auto face = [&](const char* name, int l, int t, const TGlyph& glyph, bool visible, bool tabStop) {
        auto* b = Make<TBitBtn>(this, this, name, l, t, 81, 30);
        b->SetGlyph(glyph);
        b->SetVisible(visible);
        b->SetTabStop(tabStop);
        return b;
    };

    // The raised frame leaves 8 pixels left and right of RichEdit2 and 7 above and below it: 444 +
    // 8 = 452 and 144 + 7 = 151.
    Bevel1 = Make<TBevel>(this, this, "Bevel1", 444, 144, 41, 33);
    Bevel1->SetStyle(TBevelStyle::bsRaised);
    Label1 = Make<TLabel>(this, this, "Label1", 304, 144, 130, 20);
    // Designed at a fixed size; only the status word fits itself to its text.
    Label1->AutoSize = false;
    Label1->SetFont(labelFont);
    Label1->SetCaption("Яйчейка номер");
    // Width 0 is only a start, as the label sizes itself; its word comes from Timer1Timer or
    // Timer2Timer.
    Label2 = Make<TLabel>(this, this, "Label2", 304, 168, 0, 20);
    Label2->SetFont(labelFont);
    Bevel2 = Make<TBevel>(this, this, "Bevel2", 376, 2, 105, 137);
    Bevel2->SetStyle(TBevelStyle::bsLowered);

    RichEdit1 = Make<TRichEdit>(this, this, "RichEdit1", 8, 8, 361, 129);
    RichEdit1->SetColor(clWindowFrame);
    RichEdit1->SetFont({"MS Sans Serif", 13, false, clWhite});
    RichEdit1->SetCursor(TCursor::crArrow);
    RichEdit1->SetBevelKind(TBevelKind::bkTile);
    RichEdit1->SetBevelInner(TBevelCut::bvLowered);
    RichEdit1->SetBevelOuter(TBevelCut::bvRaised);
    RichEdit1->SetScrollBars(TScrollStyle::ssNone);
    RichEdit1->OnChange = On(this, &TForm1::RichEdit1Change);
    // Screen readers name the boxes by what they hold; the faces go by their
    // face texts.
    RichEdit1->SetAccessibleName("Текст ячейки");

    // A plain face is visible and has a move handler but no click handler, since moving over it
    // brings up the twin that takes the click.
    BitBtn1 = face("BitBtn1", 8, 176, Pictures::Previous(false), true, false);
    BitBtn1->OnMouseMove = OnMove(this, &TForm1::BitBtn1MouseMove);
    BitBtn2 = face("BitBtn2", 8, 144, Pictures::Next(false), true, false);
    BitBtn2->OnMouseMove = OnMove(this, &TForm1::BitBtn2MouseMove);
    BitBtn3 = face("BitBtn3", 92, 144, Pictures::View(false), true, false);
    BitBtn3->OnMouseMove = OnMove(this, &TForm1::BitBtn3MouseMove);
    // Each twin starts hidden and sits one pixel right of and below its plain face, here 9, 177
    // against 8, 176.
    BitBtn4 = face("BitBtn4", 9, 177, Pictures::Previous(true), false, false);
    BitBtn4->OnClick = On(this, &TForm1::BitBtn4Click);
    BitBtn5 = face("BitBtn5", 9, 145, Pictures::Next(true), false, false);
    BitBtn5->OnClick = On(this, &TForm1::BitBtn5Click);
    BitBtn6 = face("BitBtn6", 93, 145, Pictures::View(true), false, false);
    BitBtn6->OnClick = On(this, &TForm1::BitBtn6Click);
    BitBtn7 = face("BitBtn7", 92, 176, Pictures::Accept(false), true, false);
    BitBtn7->OnMouseMove = OnMove(this, &TForm1::BitBtn7MouseMove);
    BitBtn8 = face("BitBtn8", 93, 177, Pictures::Accept(true), false, false);
    BitBtn8->OnClick = On(this, &TForm1::BitBtn8Click);
    BitBtn9 = face("BitBtn9", 176, 176, Pictures::Exit(false), true, false);
    BitBtn9->OnMouseMove = OnMove(this, &TForm1::BitBtn9MouseMove);
    BitBtn10 = face("BitBtn10", 177, 177, Pictures::Exit(true), false, false);
    BitBtn10->OnClick = On(this, &TForm1::BitBtn10Click);
    // This is the one pair created with tab stops; the other plain faces join the tab order at the
    // end.
    BitBtn11 = face("BitBtn11", 176, 144, Pictures::Options(false), true, true);
    BitBtn11->OnMouseMove = OnMove(this, &TForm1::BitBtn11MouseMove);
    BitBtn12 = face("BitBtn12", 177, 145, Pictures::Options(true), false, true);
    BitBtn12->OnClick = On(this, &TForm1::BitBtn12Click);
    // These pairs must match the ones the mouse-move handlers pass to ShowTwin.
    BitBtn2->SetHoverTwin(BitBtn5);
    BitBtn3->SetHoverTwin(BitBtn6);
    BitBtn11->SetHoverTwin(BitBtn12);
    BitBtn1->SetHoverTwin(BitBtn4);
    BitBtn7->SetHoverTwin(BitBtn8);
    BitBtn9->SetHoverTwin(BitBtn10);

    RichEdit2 = Make<TRichEdit>(this, this, "RichEdit2", 452, 151, 25, 19);
    RichEdit2->SetFont({"MS Sans Serif", 13, true, clNavy});
    RichEdit2->SetAlignment(TAlignment::taCenter);
    RichEdit2->SetScrollBars(TScrollStyle::ssNone);
    // A placeholder that the first Timer1 tick replaces with the cell number.
    RichEdit2->SetText("RichEdit2");
    RichEdit2->SetAccessibleName("Номер ячейки");

    // The hidden command buttons lie beyond the right edge of the client area.
    TButton** hidden[] = {&Button1, &Button2, &Button3, &Button4, &Button5};
    // Runs parallel to hidden: entry i is the click handler of button i + 1, so both arrays must
    // keep the same order.
    void (TForm1::*hiddenClicks[])(TObject*) = {&TForm1::Button1Click, &TForm1::Button2Click, &TForm1::Button3Click,
                                                &TForm1::Button4Click, &TForm1::Button5Click};
    for (int i = 0; i < 5; ++i) {
        const std::string name = "Button" + std::to_string(i + 1);
        *hidden[i] = Make<TButton>(this, this, name.c_str(), 520, 170, 16, 16);
        (*hidden[i])->SetCaption(name);
        (*hidden[i])->SetVisible(false);
        (*hidden[i])->OnClick = On(this, hiddenClicks[i]);
    }

    GroupBox1 = Make<TGroupBox>(this, this, "GroupBox1", 384, 3, 92, 131);
    // Positions inside the group box are relative to it, so Button6 at 14, 16 lies at about 398,
    // 19 in the window.
    Button6 = Make<TButton>(this, GroupBox1, "Button6", 14, 16, 64, 25);
    Button7 = Make<TButton>(this, GroupBox1, "Button7", 14, 43, 64, 25);
    Button8 = Make<TButton>(this, GroupBox1, "Button8", 14, 70, 30, 25);
    Button9 = Make<TButton>(this, GroupBox1, "Button9", 48, 70, 30, 25);
    Button10 = Make<TButton>(this, GroupBox1, "Button10", 14, 96, 64, 25);
    Button6->OnClick = On(this, &TForm1::Button6Click);
    Button7->OnClick = On(this, &TForm1::Button7Click);
    Button8->OnClick = On(this, &TForm1::Button8Click);
    Button9->OnClick = On(this, &TForm1::Button9Click);
    Button10->OnClick = On(this, &TForm1::Button10Click);
    // The blank buttons are named by what they do.
    GroupBox1->SetAccessibleName("Команды");
    Button6->SetAccessibleName("Задачник");
    Button7->SetAccessibleName("Стереть всё");
    Button8->SetAccessibleName("Пуск");
    Button9->SetAccessibleName("Стоп");
    Button10->SetAccessibleName("Без действия");

    // At 1 ms against Timer2's 100, the word for a filled cell is put back soon after Timer2
    // overwrites it.
    Timer1 = designer::Timer(this, "Timer1", 1, true);
    Timer1->OnTimer = On(this, &TForm1::Timer1Timer);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName("PopupMenu1");
    // N2 and N4 only head the submenus; N1 and N3 switch automatic accepting, N5 and N6 automatic
    // viewing.
    N2 = Item(this, "N2", "авт. принемать");
    N1 = Item(this, "N1", "вкл");
    N3 = Item(this, "N3", "выкл");
    N4 = Item(this, "N4", "авт. просмотр");
    N5 = Item(this, "N5", "вкл");
    N6 = Item(this, "N6", "выкл");
    PopupMenu1->Add(N2);
    PopupMenu1->Add(N4);
    N2->Add(N1);
    N2->Add(N3);
    N4->Add(N5);
    N4->Add(N6);
    N1->OnClick = On(this, &TForm1::N1Click);
    // Also clicked by the store when fast copy is switched on.
    N3->OnClick = On(this, &TForm1::N3Click);
    N5->OnClick = On(this, &TForm1::N5Click);
    N6->OnClick = On(this, &TForm1::N6Click);

    Timer2 = designer::Timer(this, "Timer2", 100, true);
    Timer2->OnTimer = On(this, &TForm1::Timer2Timer);

    // Created disabled, as is Timer5, so no playback step runs until other code enables one of
    // them.
    Timer4 = designer::Timer(this, "Timer4", 1, false);
    Timer4->OnTimer = On(this, &TForm1::Timer4Timer);

    Timer5 = designer::Timer(this, "Timer5", 1, false);
    Timer5->OnTimer = On(this, &TForm1::Timer5Timer);

    // A screen reader hears the cell number and the status word change.
    SetLiveRegion({Label1, RichEdit2, Label2});
    // The faces for the keyboard, row by row, after the designed tab stops.
    AddTabStops({BitBtn2, BitBtn3, BitBtn1, BitBtn7, BitBtn9});
    // The editor starts with the keyboard focus, whatever the tab order above.
    RichEdit1->SetFocus();
}
