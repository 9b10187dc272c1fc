// Starts the controller as a new process again and again and measures the wall time from the start
// of the process to the first paint of its main window. The child is this program run with --child:
// the controller's own start-up, which reports the first paint on standard output and quits.
// It quits before the first adapter choice, so it never opens a socket.
//
// bench_startup [runs, default 10] [--platform NAME, default offscreen]

#include "shell/appstartup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class FirstPaint : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint) {
            m_seen = true;
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

int runChild(int argc, char **argv)
{
    return AppStartup::runController(argc, argv, [](QMainWindow *window) {
        // No adapter is chosen during the measurement.
        for (QTimer *timer : window->findChildren<QTimer *>()) {
            if (timer->isSingleShot() && timer->interval() == 300)
                timer->stop();
        }
        window->installEventFilter(new FirstPaint(window));
    });
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--child") == 0)
            return runChild(argc, argv);
    }

    int runs = 10;
    QString platform = QStringLiteral("offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--platform") == 0 && i + 1 < argc)
            platform = QString::fromLocal8Bit(argv[++i]);
        else if (std::atoi(argv[i]) > 0)
            runs = std::atoi(argv[i]);
    }

    QCoreApplication app(argc, argv);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));

    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        double ms = -1;
        while (child.waitForReadyRead(10000) || child.canReadLine()) {
            bool shown = false;
            while (child.canReadLine()) {
                if (child.readLine().startsWith("shown")) {
                    shown = true;
                    break;
                }
            }
            if (shown) {
                ms = clock.nsecsElapsed() / 1e6;
                break;
            }
        }
        child.waitForFinished(10000);
        if (ms < 0) {
            std::fprintf(stderr, "run %d: the main window was not shown\n", i + 1);
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const double median = times.size() % 2 ? times[times.size() / 2]
                                           : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("process start to main window shown (%s, %d runs): median %.1f ms, min %.1f ms, max %.1f ms "
                "(target < 1000 ms)\n",
                qPrintable(platform), runs, median, times.front(), times.back());
    return 0;
}
