#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// The program's arguments with "-platform offscreen" added unless a platform was given, so a
// widget benchmark runs without a display by default.
class OffscreenArgs
{
public:
    OffscreenArgs(int argc, char **argv) : m_args(argv, argv + argc)
    {
        for (int i = 1; i < argc; ++i) {
            if (qstrcmp(argv[i], "-platform") == 0)
                return;
        }
        m_args.push_back(m_platform);
        m_args.push_back(m_offscreen);
        m_count = int(m_args.size());
    }

    int &argc() { return m_count; }
    // The application's arguments after the program name, less "-platform" and its value.
    static QStringList positional(const QStringList &arguments)
    {
        QStringList numbers;
        for (int i = 1; i < arguments.size(); ++i) {
            if (arguments.at(i) == QLatin1String("-platform"))
                ++i;
            else
                numbers << arguments.at(i);
        }
        return numbers;
    }
    char **argv() { return m_args.data(); }

private:
    char m_platform[10] = "-platform";
    char m_offscreen[10] = "offscreen";
    std::vector<char *> m_args;
    int m_count = int(m_args.size());
};
