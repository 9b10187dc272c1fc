/*
 * Declares the dialog that collects the input for a new receive route. Its state is the text in
 * the line edits plus one flag for the chosen kind; fields() joins them into the plain structure
 * that the route functions of streamtables.h work on.
 */
#pragma once

#include "routing/core/streamtables.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// "Create routing": a receive route of the stream page's device typed field by field. Closing
// only hides it; the page shows it again and deletes it with itself.
class FormStreamRoute : public QDialog
{
    Q_OBJECT

public:
    explicit FormStreamRoute(QWidget *parent = nullptr);

    bool isUnicast() const { return m_unicast; }
    QString checkInput() const;
    // A snapshot by value: later typing doesn't change it.
    RouteDialogFields fields() const;

    QString srcDevId() const;
    QString ucastSrcChId() const;
    QString ucastDstChId() const;
    QString dstIp() const;
    QString dstPort() const;
    QString chNum() const;
    QString sampleByteNum() const;
    QString rtpTsOffset() const;
    QString mcastSrcChId() const;
    QString mcastDstChId() const;

    // The page connects its own slot to this button; the dialog attaches no action to it.
    QPushButton *uiWidgetAt26() const { return m_create; }
    QRadioButton *unicastButton() const { return m_ucastRadio; }
    QRadioButton *multicastButton() const { return m_mcastRadio; }

public slots:
    // Takes the button group's id, 0 for unicast and anything else for multicast. Calling it from
    // code switches the fields but doesn't move the radio buttons.
    void change_btGroupclicked(int index);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    QLineEdit *field(QWidget *holder, class QGridLayout *grid, int row, const char *caption,
                     const char *name);

    // Follows the radio buttons through the slot only. It starts as true because the constructor
    // checks the unicast button without a click.
    bool m_unicast = true;
    QButtonGroup *m_group = nullptr;
    QRadioButton *m_ucastRadio = nullptr;
    QRadioButton *m_mcastRadio = nullptr;
    QWidget *m_ucastWidget = nullptr;
    QWidget *m_mcastWidget = nullptr;
    QLineEdit *m_ucastDevId = nullptr;
    QLineEdit *m_ucastSrcChId = nullptr;
    QLineEdit *m_ucastDstChId = nullptr;
    QLineEdit *m_mcastDstIp = nullptr;
    QLineEdit *m_mcastSrcChId = nullptr;
    QLineEdit *m_mcastDstChId = nullptr;
    QLineEdit *m_mcastDstPort = nullptr;
    QLineEdit *m_mcastChNum = nullptr;
    QLineEdit *m_mcastSample = nullptr;
    QLineEdit *m_mcastRtp = nullptr;
    QPushButton *m_create = nullptr;
};
