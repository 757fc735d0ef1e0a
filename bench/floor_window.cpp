// The floor for start-up, memory and idle figures: a bare Qt window of a given
// client size at a given place, with one 10 ms timer that does nothing, so a
// program measured against it is charged only for what it adds to the toolkit.
//
//     floor_window TITLE WIDTH HEIGHT LEFT TOP
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s TITLE WIDTH HEIGHT LEFT TOP\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    window.setGeometry(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[2]), std::atoi(argv[3]));
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start(10);
    window.show();
    return app.exec();
}
