#pragma once

#include <QDialog>

class QLabel;

// The about panel, and the reader of "appConfig.txt": its feature switches set four panel flags and
// the program-wide switches (app/appglobals.h); the text between '#' marks fills the panel.
class TitleInfoForm : public QDialog
{
    Q_OBJECT

public:
    explicit TitleInfoForm(QWidget *parent = nullptr);
    // Reads the given file instead of the program folder's "appConfig.txt".
    TitleInfoForm(QWidget *parent, const QString &configPath);

    // Reads the file again and applies it; keys missing from the file leave their switches unchanged.
    void loadAppConfig();

    bool canShow() const { return m_canShow; }
    bool canJump() const { return m_canJump; }
    bool canShowOffline() const { return m_canShowOffline; }
    bool canShowHelp() const { return m_canShowHelp; }
    QString linkText() const { return m_linkText; }
    QLabel *infoLabel() const { return m_infoLab; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_configPath;
    QLabel *m_picLabel = nullptr;
    QLabel *m_infoLab = nullptr;
    bool m_canShow = false;
    bool m_canJump = false;
    bool m_canShowOffline = false;
    bool m_canShowHelp = false;
    QString m_linkText;
};
