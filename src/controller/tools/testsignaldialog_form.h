/*
 * Gives TestSignalDialog's source files the full definition of its nested Form, a plain set of
 * widget pointers without behaviour. Each pointer starts as null, so Form must be filled before a
 * handler runs. The handlers then read and change the widgets through the dialog's ui pointer.
 */
#pragma once

#include "testsignaldialog.h"

// Forward declarations are enough for pointers; a file that calls into a widget includes its Qt
// header itself.
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;
class QWidget;

// The factory test dialog's widgets; every one is a child of the dialog and goes with it.
struct TestSignalDialog::Form
{
    QLabel *label = nullptr;
    QComboBox *cb_srcDevId = nullptr;
    QLabel *lab_ch = nullptr;
    QComboBox *cb_srcChId = nullptr;
    QComboBox *cb_testDevId = nullptr;
    QLabel *label_3 = nullptr;
    QPushButton *pb_checkSignal = nullptr;
    QPushButton *pb_refreshDev = nullptr;
    QPushButton *pb_startTest = nullptr;
    QLabel *label_4 = nullptr;
    // Holds "..." while a channel test runs, then the verdict in green or red; a cancelled test
    // leaves it empty.
    QLabel *lab_result = nullptr;
    QPushButton *pb_restart = nullptr;
    // Cleared at the start of each calibration and channel test, so it holds the record of one
    // run.
    QTextEdit *te_record = nullptr;
    QLabel *lab_type = nullptr;
    QComboBox *cb_testType = nullptr;
    QComboBox *cb_testStep = nullptr;
    QPushButton *pb_lock = nullptr;
    QLabel *label_6 = nullptr;
    QDoubleSpinBox *ds_hasSignalValidVal = nullptr;
    QLabel *label_5 = nullptr;
    QDoubleSpinBox *ds_reduceValidVal = nullptr;
    QLabel *lab_checkCount = nullptr;
    QWidget *wid_tab = nullptr;
    QPushButton *pb_tab_test = nullptr;
    QPushButton *pb_tab_modifytype = nullptr;

    QWidget *wid_modifytype = nullptr;
    QPushButton *pb_tab_mt_refresh_cfg = nullptr;
    QPushButton *pb_tab_mt_refresh_dsp = nullptr;
    QRadioButton *rb_modifyi2s = nullptr;
    QRadioButton *rb_modifydsp = nullptr;
    QRadioButton *rb_fixdeviceid = nullptr;
    QPushButton *pb_tab_mt_refresh = nullptr;
    QLabel *label_2 = nullptr;
    QComboBox *cb_tab_mt_devices = nullptr;
    QLabel *lab_tab_mt_ip = nullptr;
    QLabel *label_7 = nullptr;
    QComboBox *cb_tab_mt_type = nullptr;
    QPushButton *pb_tab_mt_lock = nullptr;
    QLabel *label_8 = nullptr;
    QLineEdit *le_tab_mt_oemtype = nullptr;
    QLabel *lab_tab_mt_oemtype_suffix = nullptr;
    QLineEdit *le_tab_mt_oemtype_suffix = nullptr;
    QLabel *lab_tab_mt_i2s = nullptr;
    QComboBox *cb_tab_mt_i2scfg = nullptr;
    QLabel *lab_tab_mt_dsp = nullptr;
    QComboBox *cb_tab_mt_dspcfg = nullptr;
    QPushButton *pb_tab_mt_modify = nullptr;
    QLabel *lab_tab_mt_result = nullptr;
    QPushButton *pb_tab_mt_restart = nullptr;
};
