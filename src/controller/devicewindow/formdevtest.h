#pragma once

#include "devicewindow/smalldialog.h"

#include <QDialog>

class QLabel;
class QSpinBox;

// The maintenance page's value dialog: one row of PTP domain, PTP DSCP or stream DSCP, each 0..63. The page
// shows one row, sets its value, runs exec() and, when isAccepted(), reads the value back and sends the
// request itself; the dialog sends nothing.
class FormDevtest : public QDialog
{
    Q_OBJECT

public:
    explicit FormDevtest(QWidget *parent = nullptr);

    bool isAccepted() const { return m_accepted; }
    // 0 PTP DSCP, 1 stream DSCP, anything else PTP domain.
    void showRow(int row);
    // Only the PTP DSCP row (true) or only the stream DSCP row (false).
    void showDscpRow(bool ptp);

    void setDomainValue(int value);
    void setPtpDscpValue(int value);
    void setDscpValue(int value);
    int domainValue() const;
    int ptpDscpValue() const;
    int dscpValue() const;
    // Whether the user changed the box since its value was set: a value the box could not show
    // (out of its range, or unknown) reads back as its nearest, which is no choice of the user's.
    bool domainEdited() const { return m_edited[0]; }
    bool ptpDscpEdited() const { return m_edited[1]; }
    bool dscpEdited() const { return m_edited[2]; }

    QSpinBox *domainSpinBox() const { return m_domain; }
    QSpinBox *ptpDscpSpinBox() const { return m_ptpDscp; }
    QSpinBox *dscpSpinBox() const { return m_dscp; }
    const SmallDialog::Parts &parts() const { return m_parts; }

public slots:
    void on_ok_bt_clicked();
    void on_cancel_bt_clicked();
    void on_close_bt_clicked();

protected:
    // Return or Enter confirms, as OK does; Escape cancels (an earlier OK of the reused dialog
    // must not count).
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *addRow(const char *rowName, const char *labelName, const char *spinName, int maximum,
                    QLabel **label, QSpinBox **spin);
    void applyLook();
    void retranslate();

    SmallDialog::Parts m_parts;
    QWidget *m_domainRow = nullptr;
    QWidget *m_ptpRow = nullptr;
    QWidget *m_dscpRow = nullptr;
    QLabel *m_domainLabel = nullptr;
    QLabel *m_ptpLabel = nullptr;
    QLabel *m_dscpLabel = nullptr;
    QSpinBox *m_domain = nullptr;
    QSpinBox *m_ptpDscp = nullptr;
    QSpinBox *m_dscp = nullptr;
    bool m_accepted = false;
    bool m_edited[3] = {false, false, false};
};
