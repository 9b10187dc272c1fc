/*
 * Holds the state that the window, the upgrade worker and the file server's process share, plus
 * small helpers for texts, paths, logging and waiting. The chosen adapter's address and netmask
 * are atomics, so the worker can read them without a lock, while the device table needs its mutex.
 */
#include "upgraderglobals.h"

#include "qtowntexts.h"
#include "terminaltext.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

Q_LOGGING_CATEGORY(lcUpgrader, "tl.upgrader")

bool g_isChinese = true;
double adjScale = 1.0;
double adjFontScale = 1.0;
MainWindow *g_mainWindow = nullptr;
std::atomic<uint32_t> g_selectedIp{0};
std::atomic<uint32_t> g_selectedNetmask{0};
LinkDevTable g_linkDevTable;
QMutex g_linkDevTableMutex;
QMap<QString, QString> g_devNameMap;
QMap<QString, QString> g_devModelMap;
QString g_firmwarePath;
ServerProcess *g_serverProcess = nullptr;
MyThread *g_upgradeThread = nullptr;
bool g_serverStarted = false;
bool g_anySelected = false;
bool g_refreshBusy = false;
QString g_serverProgram;

// The worker copies this word into a record's status with strcpy, so it must fit that array
// together with its terminating zero.
const char kStatusNoAnswer[] = "noAnswer";
const char kStatusStopped[] = "stopped";

const char kCheckBoxStyle[] =
    "QCheckBox{color:#999999;}"
    "QCheckBox::indicator{width:14px;height:14px;border:1px solid "
    "#8A8A92;border-radius:2px;background:transparent;}"
    "QCheckBox::indicator:hover{border-color:#4696ff;}"
    "QCheckBox::indicator:checked{background-color:#4696ff;border-color:#4696ff;image:url(:/pic/check.png);}";

QString uiText(const char *chinese, const char *english)
{
    return QString::fromUtf8(g_isChinese ? chinese : english);
}

bool languageIsChinese(const QStringList &args)
{
    // The size test comes first, so args.at(1) is not reached when only the program name was
    // given.
    return args.size() < 2 || args.at(1) == QLatin1String("1");
}

void applyLanguage(QtOwnTexts &qtTexts, const QStringList &args)
{
    g_isChinese = languageIsChinese(args);
    qtTexts.apply(g_isChinese);
}

QString windowTitleText()
{
    return uiText("升级固件", "UpgradeFirmware");
}

QString serverProgramPath()
{
    if (!g_serverProgram.isEmpty())
        return g_serverProgram;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/gohttpserver");
}

void traceLine(const char *func, int line)
{
    std::printf("file=%s func=%s line=%d \n", "mainwindow.cpp", func, line);
    std::fflush(stdout);
}

void waitProcessingEvents(int ms)
{
    // Timers, slots and user input run during the wait, so a caller must check shared state again
    // afterwards.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString ipToText(uint32_t ip)
{
    // The highest byte comes first: 0xC0A80001 gives 192.168.0.1.
    return QString::asprintf("%u.%u.%u.%u", (ip >> 24) & 255u, (ip >> 16) & 255u, (ip >> 8) & 255u,
                             ip & 255u);
}

QByteArray datagramLine(int length, const QString &sender, quint16 port, const QByteArray &text)
{
    const std::string safe = terminalText(text.constData(), static_cast<std::size_t>(text.size()));
    // length counts the bytes received, whereas the printed text can be longer once characters
    // have been escaped.
    return "len=" + QByteArray::number(length) + ", ip=" + sender.toUtf8() + ", port=" +
           QByteArray::number(port) + ", buf=" + QByteArray(safe.data(), static_cast<int>(safe.size())) +
           " \n";
}

QString terminalSafe(const QByteArray &text)
{
    const std::string safe = terminalText(text.constData(), static_cast<std::size_t>(text.size()));
    return QString::fromUtf8(safe.data(), static_cast<int>(safe.size()));
}
