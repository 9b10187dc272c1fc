/*
 * Shows a picture and an information text, and sets feature switches from a configuration file.
 * The constructor builds the two labels and calls loadAppConfig(), which can be called again at
 * any time. The m_canJump switch decides whether the text is shown as a link and whether a click
 * on the picture opens that link.
 */
#include "titleinfoform.h"

#include "app/appconfig.h"
#include "app/appglobals.h"
#include "app/settingskeys.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

TitleInfoForm::TitleInfoForm(QWidget *parent)
    : TitleInfoForm(parent, SettingsKeys::appConfigPath())
{}

TitleInfoForm::TitleInfoForm(QWidget *parent, const QString &configPath)
    : QDialog(parent)
    , m_configPath(configPath)
{
    resize(524, 454);
    auto *layout = new QVBoxLayout(this);
    m_picLabel = new QLabel(this);
    m_picLabel->setObjectName(QStringLiteral("pic_label"));
    m_picLabel->setMinimumHeight(130);
    m_picLabel->setCursor(Qt::PointingHandCursor);
    m_infoLab = new QLabel(this);
    m_infoLab->setObjectName(QStringLiteral("info_lab"));
    m_infoLab->setFont(QFont(QStringLiteral("微软雅黑"), 12));
    m_infoLab->setStyleSheet(QStringLiteral("border:none;"));
    m_infoLab->setMargin(15);
    layout->addWidget(m_picLabel, 3);
    layout->addWidget(m_infoLab, 7);

    setWindowIcon(QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/icon.ico")));
    setWindowTitle(g_windowTitle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // A QLabel has no clicked signal, so presses on the picture are caught in eventFilter().
    m_picLabel->installEventFilter(this);

    loadAppConfig();

    m_infoLab->setFont(QFont(QStringLiteral("微软雅黑"), int(13 * newAdjFontScale)));
    m_picLabel->setMinimumHeight(int(100 * newAdjScale));
}

void TitleInfoForm::loadAppConfig()
{
    // Cleared first, so a file that cannot be opened, or one without an information text, leaves
    // the label empty and not showing the earlier text.
    m_infoLab->clear();
    QFile file(m_configPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    file.close();

    const QMap<QString, QString> keys = AppConfig::keyLines(text);
    // The switches come before the text, because m_canJump chooses the text's format below.
    AppConfig::applySwitch(keys, SettingsKeys::CanShow, m_canShow);
    AppConfig::applySwitch(keys, SettingsKeys::CanJump, m_canJump);
    AppConfig::applySwitch(keys, SettingsKeys::CanShowOffline, m_canShowOffline);
    AppConfig::applySwitch(keys, SettingsKeys::CanShowHelp, m_canShowHelp);
    AppConfig::applyGlobalSwitches(keys);

    QString info;
    if (AppConfig::infoText(text, g_isChinese, &info)) {
        if (m_canJump) {
            m_infoLab->setTextFormat(Qt::RichText);
            m_infoLab->setOpenExternalLinks(true);
            // Also fills m_linkText, which eventFilter() opens when the picture is clicked.
            m_infoLab->setText(AppConfig::linkedInfoHtml(info, g_isChinese, &m_linkText));
        } else {
            m_infoLab->setTextFormat(Qt::PlainText);
            m_infoLab->setText(AppConfig::plainInfoText(info));
        }
    }
    adjustSize();
    m_picLabel->setStyleSheet(
        QStringLiteral("background-color:rgb(33, 34, 39);border:none;image: url(%1);")
            .arg(QCoreApplication::applicationDirPath() + QStringLiteral("/title.png")));
}

bool TitleInfoForm::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested before the cast, which holds for mouse events only. fromUserInput()
    // adds a scheme to a bare host name. The press is still passed on afterwards.
    if (watched == m_picLabel && event->type() == QEvent::MouseButtonPress && m_canJump &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !m_linkText.isEmpty())
        QDesktopServices::openUrl(QUrl::fromUserInput(m_linkText));
    return QDialog::eventFilter(watched, event);
}
