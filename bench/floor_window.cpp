// The floor for start-up, memory, idle CPU and wake-up figures: a bare Qt
// window of a given client size at a given place and nothing else, so a
// program measured against it is charged only for what it adds to the toolkit.
// With an interval it also runs a timer that does nothing: what the toolkit
// alone charges for waking up that often.
//
//     floor_window TITLE WIDTH HEIGHT LEFT TOP [INTERVAL_MS]
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s TITLE WIDTH HEIGHT LEFT TOP [INTERVAL_MS]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    window.setGeometry(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[2]), std::atoi(argv[3]));
    window.show();
    QTimer idle;
    if (argc == 7) {
        QObject::connect(&idle, &QTimer::timeout, [] {});
        idle.start(std::atoi(argv[6]));
    }
    return app.exec();
}
