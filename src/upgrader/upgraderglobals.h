#pragma once

#include "linkproto.h"

#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>

class MainWindow;
class MyThread;
class ServerProcess;

Q_DECLARE_LOGGING_CATEGORY(lcUpgrader)

// State the whole upgrade tool shares; each lives as long as the program.
extern bool g_isChinese;
extern double adjScale;
extern double adjFontScale;
extern MainWindow *g_mainWindow;
// Address of the chosen adapter (host order); read by the worker while it formats the commands.
extern std::atomic<uint32_t> g_selectedIp;
// Its netmask (host order): a status answer from anywhere on its network is read.
extern std::atomic<uint32_t> g_selectedNetmask;
// Devices of the last discovery. The worker writes the status words while the window reads them,
// so every access goes through g_linkDevTableMutex.
extern LinkDevTable g_linkDevTable;
extern QMutex g_linkDevTableMutex;
extern QMap<QString, QString> g_devNameMap;
extern QMap<QString, QString> g_devModelMap;
extern QString g_firmwarePath;
extern ServerProcess *g_serverProcess;
extern MyThread *g_upgradeThread;
extern bool g_serverStarted;
extern bool g_anySelected;
extern bool g_refreshBusy;
// The HTTP file server program; empty means "gohttpserver" in this program's folder.
extern QString g_serverProgram;

constexpr int kHttpPort = 8001;
constexpr quint16 kNameProbePort = 9996;
constexpr int kUdpBufferSize = 1500;
// The tool's own status word for a checked device that gave no answer in a run that ended by itself.
extern const char kStatusNoAnswer[];
// The tool's own status word for a device the user stopped following before it reached a final word.
extern const char kStatusStopped[];

// Check boxes that show on the dark window: an outlined box, blue with a tick when checked.
extern const char kCheckBoxStyle[];

// The text of the current language.
QString uiText(const char *chinese, const char *english);
// "1" or no argument: Chinese; anything else: English. args[0] is the program.
bool languageIsChinese(const QStringList &args);
// The tool's language from its command line (g_isChinese), and Qt's own texts (the file picker,
// the boxes' buttons) in it.
void applyLanguage(class QtOwnTexts &qtTexts, const QStringList &args);
QString windowTitleText();
QString serverProgramPath();
// The tool's diagnostic line on standard output.
void traceLine(const char *func, int line);
// Keeps the event loop running for ms milliseconds (returns early when the application quits).
void waitProcessingEvents(int ms);
QString ipToText(uint32_t ip);
// A device's datagram as the worker prints it: "len=%d, ip=%s, port=%d, buf=%s \n", the text
// made safe for the terminal.
QByteArray datagramLine(int length, const QString &sender, quint16 port, const QByteArray &text);
// Device text for a log line: what could act on the terminal shown as \xHH.
QString terminalSafe(const QByteArray &text);
