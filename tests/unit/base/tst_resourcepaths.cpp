// Every picture path ":/..." that the sources name, as a literal or inside a style sheet's url(),
// is served by one of the resource files under src/ or resources/, and every file a resource file
// lists exists. A missing one shows nothing at run time: no warning, just an empty button.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

const QString kSourceDir = QStringLiteral(TL_SOURCE_DIR);

QStringList filesUnder(const QString &dir, const QStringList &patterns)
{
    QStringList out;
    QDirIterator it(dir, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

class TestResourcePaths : public QObject
{
    Q_OBJECT

    QSet<QString> m_served;      // ":/prefix/name" of every resource file entry
    QStringList m_missingFiles;  // entries whose file is not on disk
    QStringList m_resourceFiles;

private slots:
    void initTestCase()
    {
        for (const char *root : {"src", "resources"}) {
            const QString dir = kSourceDir + QLatin1Char('/') + QLatin1String(root);
            if (QFileInfo(dir).isDir())
                m_resourceFiles << filesUnder(dir, {QStringLiteral("*.qrc")});
        }
        QVERIFY(!m_resourceFiles.isEmpty());
        for (const QString &qrc : qAsConst(m_resourceFiles)) {
            QFile f(qrc);
            QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(qrc));
            QXmlStreamReader xml(&f);
            QString prefix;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == QLatin1String("qresource")) {
                    prefix = xml.attributes().value(QLatin1String("prefix")).toString();
                } else if (xml.name() == QLatin1String("file")) {
                    const QString alias = xml.attributes().value(QLatin1String("alias")).toString();
                    const QString path = xml.readElementText().trimmed();
                    QString name = prefix;
                    if (!name.startsWith(QLatin1Char('/')))
                        name.prepend(QLatin1Char('/'));
                    if (!name.endsWith(QLatin1Char('/')))
                        name += QLatin1Char('/');
                    m_served.insert(QLatin1Char(':') + name + (alias.isEmpty() ? path : alias));
                    if (!QFileInfo::exists(QFileInfo(qrc).absolutePath() + QLatin1Char('/') + path))
                        m_missingFiles << qrc + QStringLiteral(": ") + path;
                }
            }
            QVERIFY2(!xml.hasError(), qPrintable(qrc + QStringLiteral(": ") + xml.errorString()));
        }
    }

    void resourceFilesListOnlyExistingFiles()
    {
        QVERIFY2(m_missingFiles.isEmpty(), qPrintable(m_missingFiles.join(QLatin1Char('\n'))));
    }

    void everyNamedPathIsServed()
    {
        // A path right after a quote or an opening parenthesis, ending in a file extension.
        static const QRegularExpression path(QStringLiteral("(?<=[\"(]):/[A-Za-z0-9_./,+-]+\\.[A-Za-z0-9]+"));
        QStringList unknown;
        QSet<QString> seen;
        for (const QString &file :
             filesUnder(kSourceDir + QStringLiteral("/src"), {"*.cpp", "*.h", "*.ui", "*.qml"})) {
            QFile f(file);
            QVERIFY2(f.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file));
            int line = 0;
            while (!f.atEnd()) {
                const QString text = QString::fromUtf8(f.readLine());
                ++line;
                const QString trimmed = text.trimmed();
                if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1Char('*')))
                    continue;
                QRegularExpressionMatchIterator it = path.globalMatch(text);
                while (it.hasNext()) {
                    const QString found = it.next().captured(0);
                    seen.insert(found);
                    if (!m_served.contains(found))
                        unknown << QStringLiteral("%1:%2: %3")
                                       .arg(QDir(kSourceDir).relativeFilePath(file))
                                       .arg(line)
                                       .arg(found);
                }
            }
        }
        // The scan sees the pictures the sources use (the maintenance page's edit buttons, say).
        QVERIFY(seen.contains(QStringLiteral(":/pic/edit_blue.png")));
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("not in any .qrc:\n") + unknown.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestResourcePaths)
#include "tst_resourcepaths.moc"
