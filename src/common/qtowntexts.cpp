/*
 * Switches one QTranslator in and out of the application. The file is looked for at the first
 * request for Chinese only, and later calls of apply() reuse that outcome.
 */
#include "qtowntexts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>

QString QtOwnTexts::chineseFileName()
{
    return QStringLiteral("qtbase_zh_CN.qm");
}

QStringList QtOwnTexts::folders()
{
    return {QCoreApplication::applicationDirPath(), QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
}

QtOwnTexts::~QtOwnTexts()
{
    // The application holds only a pointer to m_chinese, so it is taken out before the member is
    // destroyed.
    if (m_installed)
        QCoreApplication::removeTranslator(&m_chinese);
}

bool QtOwnTexts::apply(bool chinese)
{
    if (!chinese) {
        if (m_installed)
            QCoreApplication::removeTranslator(&m_chinese);
        m_installed = false;
        return true;
    }
    if (!m_tried) {
        // Set before the search, so a failed one is neither repeated nor logged again.
        m_tried = true;
        for (const QString &folder : folders()) {
            if (m_chinese.load(chineseFileName(), folder)) {
                m_loaded = true;
                break;
            }
        }
        if (!m_loaded)
            qWarning().noquote() << "Qt's own texts stay English:" << chineseFileName() << "is in none of"
                                 << folders().join(QStringLiteral(", "));
    }
    if (m_loaded && !m_installed)
        m_installed = QCoreApplication::installTranslator(&m_chinese);
    return m_installed;
}
