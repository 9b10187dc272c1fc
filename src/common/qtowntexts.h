#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

// Qt's own texts (file dialogs, the standard buttons of message and input boxes, the edit menus
// of text fields) in the program's language. Qt's source texts are English: Chinese installs the
// translation of Qt's own modules, English removes it again.
class QtOwnTexts
{
public:
    // The file with Qt's Chinese texts.
    static QString chineseFileName();
    // Where the file is looked for, in order: the program folder (the build copies it there) and
    // the folder Qt was installed with.
    static QStringList folders();

    ~QtOwnTexts();
    // Installs or removes Qt's Chinese texts; false when Chinese was asked and no file was found
    // (Qt's texts then stay English, logged once).
    bool apply(bool chinese);
    bool installed() const { return m_installed; }

private:
    QTranslator m_chinese;
    bool m_loaded = false;
    bool m_tried = false;
    bool m_installed = false;
};
