// Linked into every test program: gives each test process a folder of its own for the files the
// programs write beside themselves, in the working folder or in the runtime folder
// (TL_CONFIG_DIR, see common/configfolder.h), so that suites running at once on one machine never
// share "UserConfig.ini", "./Config.ini" or the upgrade tool's pid file. A process a test starts
// inherits its parent's folder.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <cstdlib>

namespace {

struct TestConfigFolder
{
    QByteArray path; // empty when inherited or not made

    TestConfigFolder()
    {
        if (qEnvironmentVariableIsSet("TL_CONFIG_DIR"))
            return;
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tl-test-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        path = pattern;
        qputenv("TL_CONFIG_DIR", path);
    }

    ~TestConfigFolder()
    {
        if (!path.isEmpty())
            QDir(QFile::decodeName(path)).removeRecursively();
    }
};

const TestConfigFolder folder;

} // namespace
