#pragma once

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;
class managerbt;

// The widgets of the device settings widget, built in code with the object names the rest of the
// program (and its tests) look for. Sizes are those of a 1920 x 1080 screen; the owner scales them.
class DeviceWindowForm
{
public:
    void setupUi(QWidget *owner);
    void retranslateUi(QWidget *owner);
    // Stacks the address panel's rows that are shown (mask, DNS and gateway; IP2; IP3) below the
    // address and DHCP rows and fits the panel to them; s is the display scale already applied.
    void layoutAddressRows(double s);

    QHBoxLayout *horizontalLayout_3 = nullptr;
    QWidget *centralwidget = nullptr;
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *title_le = nullptr;
    QWidget *title_widget = nullptr;
    QWidget *title_bt_widget = nullptr;
    managerbt *devinit_bt = nullptr;
    managerbt *transferrate_bt = nullptr;
    managerbt *audio_bt = nullptr;
    managerbt *dsp_bt = nullptr;
    managerbt *channel_bt = nullptr;
    managerbt *delay_bt = nullptr;
    managerbt *clock_bt = nullptr;
    managerbt *test_bt = nullptr;
    QStackedWidget *stackedWidget = nullptr;

    // Pages, by stack index.
    QWidget *devic_page = nullptr;
    QWidget *stream_page = nullptr;
    QWidget *dsp_page = nullptr;
    QLabel *label_2 = nullptr;
    QWidget *newDsp_page = nullptr;
    QLabel *label = nullptr;
    QWidget *voice_page = nullptr;
    QWidget *delayCounter_page = nullptr;
    QWidget *clock_page = nullptr;
    QWidget *devtest_page = nullptr;

    // The device page.
    QWidget *device_widget = nullptr;
    QLabel *devInfo_lab = nullptr;
    QWidget *widget = nullptr;
    QLabel *devname_lab = nullptr;
    QLineEdit *devname_le = nullptr;
    QPushButton *edit_bt = nullptr;
    QPushButton *error_bt = nullptr;
    QLabel *error_lab = nullptr;
    QLabel *devid_lab = nullptr;
    QLineEdit *devid_le = nullptr;
    QLabel *dev_type_lab = nullptr;
    QLineEdit *dev_type_le = nullptr;
    QPushButton *pb_edit_type = nullptr;
    QLabel *samplerate_lab = nullptr;
    QComboBox *samplerate_comb = nullptr;
    QLabel *comb_lab = nullptr;
    QLabel *packettime_lab = nullptr;
    QComboBox *PacketTimeDiv_comb = nullptr;
    QLabel *pack_lab = nullptr;
    QLabel *netdelay_lab = nullptr;
    QComboBox *netdelay_comb = nullptr;
    QLabel *sampleByteNum_lab = nullptr;
    QComboBox *combo_sampleByteNum = nullptr;
    QPushButton *pb_manage = nullptr;
    QPushButton *pb_edit = nullptr;

    QLabel *devInfo_lab_2 = nullptr;
    QWidget *address_widget = nullptr;
    QLabel *ip_lab = nullptr;
    QLineEdit *ip_le = nullptr;
    QPushButton *copy_bt = nullptr;
    QPushButton *pb_setLocalFixIp = nullptr;
    QLabel *dhcp_lab = nullptr;
    QComboBox *choose_ip_comb = nullptr;
    QPushButton *pb_resetip = nullptr;
    QWidget *netWidget = nullptr;
    QLabel *netmask_lab = nullptr;
    QLineEdit *netmask_le = nullptr;
    QLabel *dns_lab = nullptr;
    QLineEdit *dns_le = nullptr;
    QLabel *gateway_lab = nullptr;
    QLineEdit *gateway_le = nullptr;
    QPushButton *changeIp_bt = nullptr;
    QLabel *lab_ip2 = nullptr;
    QLineEdit *le_ip2 = nullptr;
    QLabel *lab_ip3 = nullptr;
    QLineEdit *le_ip3 = nullptr;
};
