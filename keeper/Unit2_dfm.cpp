// The settings window as designed.
#include "Designer.h"
#include "Pictures.h"
#include "Unit2.h"

using designer::Make;
using designer::On;
using designer::OnMove;

// Parents come before their children: the pages first, then the group boxes on them, then the
// radio buttons inside. Positions count from the parent's corner, so moving a group box moves its
// buttons along.
TForm2::TForm2(TComponent* Owner) : TForm(Owner)
{
    SetName("Form2");
    SetCaption("настрой-й-й-ики");
    SetBorderStyle(TBorderStyle::bsToolWindow);
    // No title bar icons: BitBtn4 is the button that closes this window.
    SetBorderIcons({false, false, false});
    SetClientSize(301, 173);
    SetLeft(741);
    SetTop(513);
    OnCreate = On(this, &TForm2::FormCreate);
    OnMouseMove = OnMove(this, &TForm2::FormMouseMove);

    TabbedNotebook1 = Make<TTabbedNotebook>(this, this, "TabbedNotebook1", 2, 2, 295, 135);
    TabbedNotebook1->SetFont({"MS Sans Serif", 11, false, clNavy});
    TabbedNotebook1->SetTabFont({"MS Sans Serif", 11, false, clBtnText});
    TTabPage* modes = TabbedNotebook1->AddPage("Режимы");
    TTabPage* play = TabbedNotebook1->AddPage("Play");
    TTabPage* clearing = TabbedNotebook1->AddPage("Очистка");
    TTabPage* control = TabbedNotebook1->AddPage("Управление");
    // Pages count from 0, so the window opens on "Play", the second one added.
    TabbedNotebook1->SetPageIndex(1);
    TabbedNotebook1->SetAccessibleName("Закладки");

    // "Режимы": the radio buttons are created in tab order.
    GroupBox1 = Make<TGroupBox>(this, modes, "GroupBox1", 40, 0, 177, 97);
    RadioButton1 = Make<TRadioButton>(this, GroupBox1, "RadioButton1", 8, 8, 129, 17);
    RadioButton1->SetCaption("быстрое занесение");
    RadioButton2 = Make<TRadioButton>(this, GroupBox1, "RadioButton2", 8, 24, 105, 17);
    RadioButton2->SetCaption("быстрое чтение");
    // Third in tab order but lowest on the screen: its top of 72 puts it below RadioButton4, which
    // is created next at 40.
    RadioButton3 = Make<TRadioButton>(this, GroupBox1, "RadioButton3", 8, 72, 97, 17);
    RadioButton3->SetCaption("отменить всё");
    // Buttons with one parent exclude each other, so BitBtn1Click finds a single mode checked;
    // untouched, it is this one.
    RadioButton3->SetChecked(true);
    RadioButton4 = Make<TRadioButton>(this, GroupBox1, "RadioButton4", 8, 40, 145, 17);
    RadioButton4->SetCaption("быстрое закопирование");
    GroupBox1->SetAccessibleName("Режим");

    // "Play".
    Button4 = Make<TButton>(this, play, "Button4", 8, 8, 73, 25);
    Button4->SetCaption("Start");
    Button4->SetTabStop(false);
    Button4->OnClick = On(this, &TForm2::Button4Click);
    Button3 = Make<TButton>(this, play, "Button3", 8, 40, 73, 25);
    Button3->SetCaption("Stop");
    Button3->SetTabStop(false);
    Button3->OnClick = On(this, &TForm2::Button3Click);
    // The array holds the addresses of the two fields, so one body can create both sliders and
    // store them. Their shared range of 1 to 20 is what bounds the step that Timer2Timer computes.
    for (TTrackBar** bar : {&TrackBar1, &TrackBar2}) {
        // Compares the addresses of the fields, not the sliders, which do not exist yet. The first
        // pass places its slider at a top of 10, the second at 48.
        const bool first = bar == &TrackBar1;
        *bar = Make<TTrackBar>(this, play, first ? "TrackBar1" : "TrackBar2", 96, first ? 10 : 48, 153, 25);
        (*bar)->SetRange(1, 20);
        (*bar)->SetPosition(1);
        (*bar)->SetTabStop(false);
        (*bar)->SetCursor(TCursor::crHSplit);
    }
    // The lower slider right of the upper one steps forwards, left of it backwards.
    TrackBar1->SetAccessibleName("Назад");
    TrackBar2->SetAccessibleName("Вперёд");

    // "Очистка".
    Button1 = Make<TButton>(this, clearing, "Button1", 2, 80, 65, 25);
    Button1->SetCaption("очистить");
    Button1->SetTabStop(false);
    Button1->OnClick = On(this, &TForm2::Button1Click);
    GroupBox2 = Make<TGroupBox>(this, clearing, "GroupBox2", 72, 8, 185, 97);
    RadioButton5 = Make<TRadioButton>(this, GroupBox2, "RadioButton5", 16, 16, 81, 17);
    RadioButton5->SetCaption("все яйчейки");
    // Button1Click clears all cells unless another choice is made here.
    RadioButton5->SetChecked(true);
    RadioButton6 = Make<TRadioButton>(this, GroupBox2, "RadioButton6", 16, 40, 65, 17);
    RadioButton6->SetCaption("выбрать");
    RadioButton7 = Make<TRadioButton>(this, GroupBox2, "RadioButton7", 16, 64, 57, 17);
    RadioButton7->SetCaption("данную");
    GroupBox2->SetAccessibleName("Какие ячейки");
    // A box of its own inside GroupBox2: radio buttons exclude each other per parent, so picking a
    // cell number leaves RadioButton6 checked. Placed directly in GroupBox2, a number would
    // uncheck it and the next timer tick would hide the box.
    GroupBox3 = Make<TGroupBox>(this, GroupBox2, "GroupBox3", 104, 32, 73, 60);
    // Hidden to match RadioButton5 being checked at the start.
    GroupBox3->SetVisible(false);
    GroupBox3->SetAccessibleName("Номер ячейки");
    // Each row names the field to fill, so the loop below needs no case per button. The numbers
    // run down the columns: 1 to 3 at a left of 8, 4 to 6 at 40.
    const struct {
        TRadioButton** field;
        const char* name;
        int l, t;
        const char* caption;
    } cells[] = {{&RadioButton8, "RadioButton8", 8, 8, "1"},    {&RadioButton9, "RadioButton9", 8, 24, "2"},
                 {&RadioButton10, "RadioButton10", 8, 40, "3"}, {&RadioButton11, "RadioButton11", 40, 8, "4"},
                 {&RadioButton12, "RadioButton12", 40, 24, "5"}, {&RadioButton13, "RadioButton13", 40, 40, "6"}};
    for (const auto& c : cells) {
        *c.field = Make<TRadioButton>(this, GroupBox3, c.name, c.l, c.t, 25, 17);
        (*c.field)->SetCaption(c.caption);
    }

    // "Управление".
    RichEdit1 = Make<TRichEdit>(this, control, "RichEdit1", 8, 2, 273, 103);
    RichEdit1->SetCursor(TCursor::crArrow);
    RichEdit1->SetBevelKind(TBevelKind::bkTile);
    RichEdit1->SetBevelInner(TBevelCut::bvLowered);
    RichEdit1->SetColor(clMenuBar);
    RichEdit1->SetFont({"MS Sans Serif", 11, false, clBlack});
    RichEdit1->SetAccessibleName("Справка");

    BitBtn1 = Make<TBitBtn>(this, this, "BitBtn1", 8, 140, 81, 30);
    // The kind brings its own caption, so it has to be set before the caption that replaces it.
    BitBtn1->SetKind(TBitBtnKind::bkYes);
    BitBtn1->SetCaption("Да!!!");
    BitBtn1->OnClick = On(this, &TForm2::BitBtn1Click);
    BitBtn3 = Make<TBitBtn>(this, this, "BitBtn3", 96, 140, 81, 30);
    BitBtn3->SetGlyph(Pictures::Exit(false));
    BitBtn3->OnMouseMove = OnMove(this, &TForm2::BitBtn3MouseMove);
    // The same bounds as BitBtn3 and created after it, so once visible it covers BitBtn3 and
    // receives the click.
    BitBtn4 = Make<TBitBtn>(this, this, "BitBtn4", 96, 140, 81, 30);
    BitBtn4->SetGlyph(Pictures::Exit(true));
    BitBtn4->SetVisible(false);
    BitBtn4->OnClick = On(this, &TForm2::BitBtn4Click);
    // Both buttons must exist by now, as the link takes the pointer to the second.
    BitBtn3->SetHoverTwin(BitBtn4);
    // Playback and clearing for the keyboard, after the designed tab stops.
    AddTabStops({Button4, Button3, TrackBar1, TrackBar2, Button1});

    Timer1 = designer::Timer(this, "Timer1", 1, true);
    Timer1->OnTimer = On(this, &TForm2::Timer1Timer);
    // Starts disabled, unlike Timer1: playback waits for Button4Click to enable it.
    Timer2 = designer::Timer(this, "Timer2", 1, false);
    Timer2->OnTimer = On(this, &TForm2::Timer2Timer);
}
