// zelmora's five windows on the test back end, created as the program
// creates them and destroyed after each test, with the program's state back
// at its start values.
#pragma once
#include <gtest/gtest.h>

#include "HeadlessBackend.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "User.h"

namespace headless {

class KeeperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cells = TCellStore{};
        PlayStep = 0;
        ActionNumber = 0;
        DisarmPending();
        Application->CreateForm(Form1);
        Application->CreateForm(Form2);
        Application->CreateForm(Form3);
        Application->CreateForm(Form4);
        Application->CreateForm(Form5);
    }
    void TearDown() override
    {
        // What a test left queued (a quit of a closing main window) must not
        // reach the next one.
        Back().Reset();
        delete Form5;
        delete Form4;
        delete Form3;
        delete Form2;
        delete Form1;
        Form1 = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
        Form4 = nullptr;
        Form5 = nullptr;
        Application->ResetForms();
        Back().Reset();
    }
    // The program's start: the main window shown by the message loop.
    static void Start() { Form1->Show(); }
};

// A face as a person uses it: the pointer onto it shows its twin, which
// lies on top of it and takes the click. Other controls are just clicked.
inline bool Press(TControl* control)
{
    auto* face = dynamic_cast<TBitBtn*>(control);
    if (!face || !face->Twin()) return Click(control);
    if (!MouseMove(face)) return false;
    return Click(face->Twin()->Visible() ? face->Twin() : face);
}

} // namespace headless
