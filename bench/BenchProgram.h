// zelmora's windows as the program creates them (Qt: on the offscreen
// platform unless told otherwise), for the benchmarks that drive the real
// units.
#pragma once
#include "BenchLoop.h"
#include "Forms.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

namespace bench {

inline void StartZelmora(const char* argv0)
{
    PreparePlatform();
    vcl::InitApplication(argv0);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    Application->CreateForm(Form4);
    Application->CreateForm(Form5);
}

} // namespace bench
