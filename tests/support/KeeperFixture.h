// zelmora's five windows, created as the program creates them and destroyed
// after each test, with the program's state back at its start values.
#pragma once
#include <gtest/gtest.h>

#include "Fixture.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

namespace testing_support {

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
        // A quit queued by a closing main window must not leak into the next
        // test. Handled outside a running loop, Qt would make every later
        // nested loop return at once; a real loop turn takes it cleanly.
        bool drained = false;
        QMetaObject::invokeMethod(
            qApp, [&] { drained = true; QCoreApplication::exit(0); }, Qt::QueuedConnection);
        while (!drained) QCoreApplication::exec();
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
        Pump();
    }
    // The program's start: the main window shown by the message loop.
    void Start()
    {
        Form1->Show();
        Pump();
    }
};

} // namespace testing_support
