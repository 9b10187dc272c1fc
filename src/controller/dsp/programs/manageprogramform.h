#pragma once

#include <QDialog>
#include <QStringList>

class MySnackbar;
class QListWidget;
class QPushButton;

// The channel program manager of the DSP diagram: lists the input or the output channel program
// names and adds, renames and deletes them. It edits two name lists it does not own (the
// diagram's, bound with setNameLists) and sends nothing to the device.
class ManageProgramForm : public QDialog
{
    Q_OBJECT

public:
    explicit ManageProgramForm(QWidget *parent = nullptr);

    // The lists to edit; until bound (or with null) the dialog edits lists of its own.
    void setNameLists(QStringList *inputNames, QStringList *outputNames);
    QStringList inputNames() const { return *m_inputs; }
    QStringList outputNames() const { return *m_outputs; }

    void refreshList(bool isInput);
    int execCentered(QWidget *over);

    bool isInput() const { return m_isInput; }
    int currentRow() const { return m_currentRow; }
    QListWidget *listWidget() const { return m_list; }
    MySnackbar *snackbar() const { return m_snackbar; }
    // The name shown in list row (1 for the first program); empty for the header and beyond.
    QString rowName(int row) const;
    bool rowShown(int row) const;

    // The name rule of programs; true when refused (the reason is shown as a red toast).
    bool checkProgramName(const QString &name);

public slots:
    void handleMessage(QString msg) { Q_UNUSED(msg) }
    void on_pb_add_clicked();
    void on_pb_edit_clicked();
    void on_pb_delete_clicked();
    void on_pb_export_clicked();
    void on_pb_import_clicked() {}
    void on_pb_export_all_clicked() {}
    void on_pb_convert_clicked() {}
    void on_pb_import_all_clicked() {}
    void on_listWidget_currentRowChanged(int currentRow);

signals:
    void signal_sendMsg(QString msg);
    void signal_sendTcpMsg(QString msg);
    void signal_refreshData();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void addRow(bool hidden);
    QStringList &chosen() { return m_isInput ? *m_inputs : *m_outputs; }
    // The input box, reopened while the typed name is refused; false when cancelled.
    bool askName(const QString &title, const QString &preset, QString *name);

    QListWidget *m_list = nullptr;
    QPushButton *pb_add = nullptr;
    QPushButton *pb_edit = nullptr;
    QPushButton *pb_delete = nullptr;
    QPushButton *pb_export = nullptr;
    QPushButton *pb_import = nullptr;
    QPushButton *pb_export_all = nullptr;
    QPushButton *pb_convert = nullptr;
    QPushButton *pb_import_all = nullptr;
    MySnackbar *m_snackbar = nullptr;
    QStringList m_ownInputs;
    QStringList m_ownOutputs;
    QStringList *m_inputs = &m_ownInputs;
    QStringList *m_outputs = &m_ownOutputs;
    int m_currentRow = -1;
    bool m_isInput = true;
};
